#pragma once
// What the door is doing, as the features report it; the session installs
// the hook that passes it on (the sysop's station watches it).
#include <cstdint>

#include "console/output/door_console.h"

namespace console {

// A ring begins with its seconds.
void EnterPhase(DoorConsole& door, DoorPhase phase, int ringSecondsLeft = -1);
void SetRingSecondsLeft(DoorConsole& door, int seconds);
[[nodiscard]] const DoorActivity& CurrentActivity(const DoorConsole& door);
// The session's hook, told at once and after every change.
void SetActivityHook(DoorConsole& door, ActivityHook hook);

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
