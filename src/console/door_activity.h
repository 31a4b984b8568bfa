#pragma once
// What the door is doing, as the features report it; the session installs
// the hook that passes it on (the sysop's station watches it).
#include <cstdint>
#include <functional>

namespace console {

struct DoorConsole;

enum class DoorPhase : uint8_t {
  kStarting,
  kPageReason,  // the caller is asked for the page reason
  kRinging,
  kMessageOffer,  // the page is over: a message to the sysop is offered
  kChat,          // the window chat
  kLineChat,
  kEditor,        // the message editor
  kProgram,       // an external program on the caller's line
  kShell,         // the sysop's shell
  kFileView,      // a file shown to the caller
  kEnding,
};

struct DoorActivity {
  DoorPhase phase = DoorPhase::kStarting;
  int ringSecondsLeft = -1;  // while ringing
};

// Called after every change of the door's activity.
using ActivityHook = std::function<void(DoorConsole& door)>;

// A ring begins with its seconds.
void EnterPhase(DoorConsole& door, DoorPhase phase, int ringSecondsLeft = -1);
void SetRingSecondsLeft(DoorConsole& door, int seconds);

// A phase for as long as the scope lasts; the one before comes back after
// (the chat after a shell inside it).
class PhaseScope {
 public:
  PhaseScope(DoorConsole& door, DoorPhase phase);
  ~PhaseScope();
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

 private:
  DoorConsole& door_;
  DoorPhase before_;
};

}  // namespace console
