#include "session/wiring.h"

#include "chat/chat.h"
#include "console/activity_log.h"
#include "console/door_console.h"
#include "external/page_notifier.h"
#include "external/file_transfers.h"
#include "external/program_run.h"
#include "message/message_editor.h"
#include "paging/page.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/hot_keys.h"

namespace {
void ServeChatKey(DoorConsole& door, ChatSession& chat, uint8_t scanCode) { ServeSysopKey(door, scanCode, &chat); }
void ServeReaderKey(DoorConsole& door, uint8_t scanCode) { ServeSysopKey(door, scanCode, nullptr); }
void ChatFromPage(DoorConsole& door) { RunChat(door, !LeftShiftDown(door), ChatWiring()); }

// A UTF-8 caller's editor runs in a UTF-8 locale, so that it reads the
// caller's keys and writes MSGTMP. in UTF-8; for the others the door's own
// environment stays.
uint16_t RunEditor(DoorConsole& door, std::string_view commandLine) {
  if (!door.host.link || !door.host.link->SpeaksUtf8()) return RunCommandLine(door, commandLine, ProgramPlace::kCallerLine);
  std::vector<std::string> environment = door.host.processes->Environment();
  std::erase_if(environment, [](const std::string& entry) {
    return entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0;
  });
  environment.push_back("LC_CTYPE=C.UTF-8");
  return RunCommandLine(door, commandLine, ProgramPlace::kCallerLine, &environment);
}

}  // namespace

SessionWiring::SessionWiring() {
  page_.chat = ChatFromPage;
  page_.leaveMessage = [this](DoorConsole& door, std::string_view from, std::string_view to,
                              std::string_view subject, std::string_view area) {
    static constexpr MessageActions actions{RunEditor};
    messageToSysop(door, from, to, subject, area, library_, actions);
  };
  page_.ringing = [this](DoorConsole& door) {
    if (!notifier_) notifier_.emplace(sessionInfo.pageCommand.str());
    const std::string failed =
        notifier_->PageRinging(*door.host.processes, *door.host.files,
                               {callerInfo.userName.view(), callerInfo.pageReason.view(), sessionInfo.bbsName.view(),
                                callerInfo.node, callerInfo.minutesLeft, {}});
    if (!failed.empty()) LogEvent(door, 2, failed);
  };
}

const ChatActions& ChatWiring() {
  static constexpr ChatActions actions{ServeChatKey, ReceiveFiles};
  return actions;
}


void InstallHotKeys(DoorConsole& door) { door.hotKeys = ServeReaderKey; }
