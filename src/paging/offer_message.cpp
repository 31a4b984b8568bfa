#include <string>

#include "console/door_console.h"
#include "external/display_file.h"
#include "message/message_editor.h"
#include "paging/page.h"
#include "session/caller_info.h"
#include "session/chat_config.h"
#include "session/language.h"
#include "session/session_info.h"

namespace {
constexpr uint16_t kTextNotAvailable = 24;
constexpr uint16_t kTextLeaveMessage = 25;
constexpr uint16_t kTextPressEnter = 26;
}  // namespace

// Without a message area there is nothing to offer; the caller is only told.
void offerMessage() {
  showText(kTextNotAvailable, false);
  if (chatConfig.messageArea.empty()) {
    showText(kTextPressEnter, false);
    return;
  }
  showText(kTextLeaveMessage, false);
  const char yes = languageTable.answerKeys[0];
  const char no = languageTable.answerKeys[1];
  const uint8_t key = WaitForKeyIn(std::string{yes, no});
  PutLine("");
  if (key == static_cast<uint8_t>(yes))
    messageToSysop(callerInfo.userName, sessionInfo.sysopName, callerInfo.pageReason,
                   chatConfig.messageArea);
}
