#include "session/state_report.h"

#include <string>

#include "console/activity_log.h"
#include "console/door_console.h"
#include "paging/availability.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace {

constexpr uint64_t kMillisecondsPerMinute = 60000;

const char* PhaseWord(DoorPhase phase) {
  switch (phase) {
    case DoorPhase::kStarting: return "starting";
    case DoorPhase::kPageReason: return "page-reason";
    case DoorPhase::kRinging: return "ringing";
    case DoorPhase::kMessageOffer: return "message-offer";
    case DoorPhase::kChat: return "chat";
    case DoorPhase::kLineChat: return "line-chat";
    case DoorPhase::kEditor: return "editor";
    case DoorPhase::kProgram: return "program";
    case DoorPhase::kShell: return "shell";
    case DoorPhase::kFileView: return "file-view";
    case DoorPhase::kEnding: return "ending";
  }
  return "starting";
}

// The sysop's availability is looked at once per phase, not at every second
// of a ring: it may read a file.
class StateReport {
 public:
  explicit StateReport(DoorConsole& door) : startMs_(door.host.clock->Milliseconds()) {}

  void operator()(DoorConsole& door) {
    if (!availableKnown_ || door.activity.phase != availableFor_) {
      available_ = sysopAvailable(door);
      availableFor_ = door.activity.phase;
      availableKnown_ = true;
    }
    const uint64_t minutesIn = (door.host.clock->Milliseconds() - startMs_) / kMillisecondsPerMinute;
    const uint64_t minutesLeft = callerInfo.minutesLeft > minutesIn ? callerInfo.minutesLeft - minutesIn : 0;
    const int seconds = door.activity.ringSecondsLeft;
    door.host.console->ShowState({
        {"phase", PhaseWord(door.activity.phase)},
        {"node", std::to_string(callerInfo.node)},
        {"caller", callerInfo.userName.str()},
        {"location", callerInfo.location.str()},
        {"speed", std::to_string(sessionInfo.baudRate)},
        {"reason", callerInfo.pageReason.str()},
        {"seconds", seconds >= 0 ? std::to_string(seconds) : std::string()},
        {"minutes", std::to_string(minutesLeft)},
        {"bbs", sessionInfo.bbsName.str()},
        {"available", available_ ? "1" : "0"},
    });
  }

 private:
  uint64_t startMs_;
  bool availableKnown_ = false;
  DoorPhase availableFor_ = DoorPhase::kStarting;
  bool available_ = false;
};

}  // namespace

void OpenConsoleForNode(DoorConsole& door) {
  LocalConsole* console = door.host.console;
  if (!console) return;
  std::string error;
  if (!console->OpenForNode(callerInfo.node, error)) {
    ReportError(door, error);
    EndProgram(door.host, 0);
  }
  door.activityHook = StateReport(door);
  door.activityHook(door);
}
