/*
 * Defines the session's shared records once, as globals that live for the whole run.
 */
#include "session/caller_info.h"
#include "session/chat_config.h"
#include "session/language.h"
#include "session/session_info.h"

SessionInfo sessionInfo;
CallerInfo callerInfo;
ChatConfig chatConfig;
LanguageTable languageTable;
bool textShownFromFile = false;
Text<80> greetingLine;
