/*
 * Defines the run's global records and resets them by assigning fresh ones, so start values live
 * only in the structs; the language texts become empty.
 */
#include "records/records.h"

#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/language_table.h"
#include "records/session_info.h"

namespace records {

SessionInfo sessionInfo;
CallerInfo callerInfo;
ChatConfig chatConfig;
LanguageTable languageTable;
core::Text<80> greetingLine;

void ResetRecords() {
  sessionInfo = SessionInfo{};
  callerInfo = CallerInfo{};
  chatConfig = ChatConfig{};
  languageTable = LanguageTable{};
  greetingLine.clear();
}

}  // namespace records
