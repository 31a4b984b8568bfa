/*
 * Fills a page's actions with calls into the chat, the message editor and the notification
 * command. The constructor stores them in page_. Two of them capture this to reach library_ and
 * notifier_, so the SessionWiring must stay alive while a page can call them.
 */
#include "session/wiring.h"

#include "chat/chat.h"
#include "console/keys/input.h"
#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "external/page_notifier.h"
#include "external/program_run.h"
#include "message/message_editor.h"
#include "paging/page.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/hot_keys.h"

namespace session {

namespace {
void ChatFromPage(console::DoorConsole& door) { RunChat(door, !LeftShiftDown(door), ChatWiring()); }

// A UTF-8 caller's editor runs in a UTF-8 locale, so that it reads the
// caller's keys and writes MSGTMP. in UTF-8; for the others the door's own
// environment stays.
uint16_t RunEditor(console::DoorConsole& door, std::string_view commandLine) {
  if (!door.host.link || !door.host.link->SpeaksUtf8()) return RunCommandLine(door, commandLine, external::ProgramPlace::kCallerLine);
  std::vector<std::string> environment = door.host.processes->Environment();
  // LC_ALL would override LC_CTYPE, and an old LC_CTYPE would leave two entries for one name, so
  // both go before the new value is added. LANG and the other categories stay.
  std::erase_if(environment, [](const std::string& entry) {
    return entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0;
  });
  environment.push_back("LC_CTYPE=C.UTF-8");
  return RunCommandLine(door, commandLine, external::ProgramPlace::kCallerLine, &environment);
}

}  // namespace

SessionWiring::SessionWiring() {
  page_.chat = ChatFromPage;
  page_.leaveMessage = [this](console::DoorConsole& door, std::string_view from, std::string_view to,
                              std::string_view subject, std::string_view area) {
    static constexpr message::MessageActions actions{RunEditor};
    messageToSysop(door, from, to, subject, area, library_, actions);
  };
  page_.ringing = [this](console::DoorConsole& door) {
    // The command is taken from the records at the first ring; later rings reuse the same
    // notifier.
    if (!notifier_) notifier_.emplace(records::sessionInfo.pageCommand.str());
    const std::string failed =
        notifier_->PageRinging(*door.host.processes, *door.host.files,
                               {records::callerInfo.userName.view(), records::callerInfo.pageReason.view(), records::sessionInfo.bbsName.view(),
                                records::callerInfo.node, records::callerInfo.minutesLeft, {}});
    // An empty text means there is nothing to report; a failure is logged and the page goes on.
    if (!failed.empty()) LogEvent(door, 2, failed);
  };
}

}  // namespace session
