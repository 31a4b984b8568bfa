/*
 * Sends the sysop's console a fresh set of named values whenever the activity hook runs.
 * OpenConsoleForNode opens the console first and only then installs a StateReport, which counts
 * its minutes from that moment. A report reads the current activity and the shared records anew;
 * between calls it keeps its start time and the last answer about availability. The node must be
 * in the records before the console is opened.
 */
#include "session/state_report.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "console/output/door_activity.h"
#include "paging/availability.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace session {

namespace {

constexpr uint64_t kMillisecondsPerMinute = 60000;

const char* PhaseWord(console::DoorPhase phase) {
  switch (phase) {
    case console::DoorPhase::kStarting: return "starting";
    case console::DoorPhase::kPageReason: return "page-reason";
    case console::DoorPhase::kRinging: return "ringing";
    case console::DoorPhase::kMessageOffer: return "message-offer";
    case console::DoorPhase::kChat: return "chat";
    case console::DoorPhase::kLineChat: return "line-chat";
    case console::DoorPhase::kEditor: return "editor";
    case console::DoorPhase::kProgram: return "program";
    case console::DoorPhase::kShell: return "shell";
    case console::DoorPhase::kFileView: return "file-view";
    case console::DoorPhase::kEnding: return "ending";
  }
  // Reached only when the phase matches no case above.
  return "starting";
}

// The sysop's availability is looked at once per phase, not at every second
// of a ring: it may read a file.
class StateReport {
 public:
  explicit StateReport(console::DoorConsole& door) : startMs_(door.host.clock->Milliseconds()) {}

  void operator()(console::DoorConsole& door) {
    const console::DoorActivity& activity = CurrentActivity(door);
    // availableFor_ starts as kStarting, so without availableKnown_ a first report in that phase
    // would send the initial false without asking.
    if (!availableKnown_ || activity.phase != availableFor_) {
      available_ = paging::sysopAvailable(door);
      availableFor_ = activity.phase;
      availableKnown_ = true;
    }
    const uint64_t minutesIn = (door.host.clock->Milliseconds() - startMs_) / kMillisecondsPerMinute;
    // Only whole minutes count: 125 seconds in give minutesIn 2, so 30 minutes become 28. The
    // comparison keeps the unsigned subtraction from wrapping when the time is used up: 1 minute
    // left and 2 in gives 0.
    const uint64_t minutesLeft = records::callerInfo.minutesLeft > minutesIn ? records::callerInfo.minutesLeft - minutesIn : 0;
    // A negative value is sent as an empty text, while 0 is still sent as "0".
    const int seconds = activity.ringSecondsLeft;
    door.host.console->ShowState({
        {"phase", PhaseWord(activity.phase)},
        {"node", std::to_string(records::callerInfo.node)},
        {"caller", records::callerInfo.userName.str()},
        {"location", records::callerInfo.location.str()},
        {"speed", std::to_string(records::sessionInfo.baudRate)},
        {"reason", records::callerInfo.pageReason.str()},
        {"seconds", seconds >= 0 ? std::to_string(seconds) : std::string()},
        {"minutes", std::to_string(minutesLeft)},
        {"bbs", records::sessionInfo.bbsName.str()},
        {"available", available_ ? "1" : "0"},
    });
  }

 private:
  uint64_t startMs_;
  bool availableKnown_ = false;
  console::DoorPhase availableFor_ = console::DoorPhase::kStarting;
  bool available_ = false;
};

}  // namespace

void OpenConsoleForNode(console::DoorConsole& door) {
  platform::LocalConsole* console = door.host.console;
  // Without a console no hook is installed, so StateReport can use the console pointer without a
  // check.
  if (!console) return;
  if (core::Result<void> opened = console->OpenForNode(records::callerInfo.node); !opened) {
    ReportError(door, opened.error());
    EndProgram(door.host, 0);
  }
  SetActivityHook(door, StateReport(door));
}

}  // namespace session
