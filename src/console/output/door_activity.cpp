/*
 * Keeps the phase and ring seconds on the door and runs the hook after each change; repeated
 * values stop early.
 */
#include "console/output/door_activity.h"

#include <utility>

namespace console {

namespace {
void Changed(DoorConsole& door) {
  // Calling an empty std::function would throw.
  if (door.activityHook) door.activityHook(door);
}
}  // namespace

void EnterPhase(DoorConsole& door, DoorPhase phase, int ringSecondsLeft) {
  // Repeating the current phase ignores ringSecondsLeft too; SetRingSecondsLeft updates a running
  // ring.
  if (door.activity.phase == phase) return;
  door.activity.phase = phase;
  door.activity.ringSecondsLeft = ringSecondsLeft;
  Changed(door);
}

void SetRingSecondsLeft(DoorConsole& door, int seconds) {
  if (door.activity.ringSecondsLeft == seconds) return;
  door.activity.ringSecondsLeft = seconds;
  Changed(door);
}

const DoorActivity& CurrentActivity(const DoorConsole& door) { return door.activity; }

void SetActivityHook(DoorConsole& door, ActivityHook hook) {
  door.activityHook = std::move(hook);
  Changed(door);
}

PhaseScope::PhaseScope(DoorConsole& door, DoorPhase phase) : door_(door), before_(door.activity.phase) {
  EnterPhase(door, phase);
}

// Returning to a different phase sets ringSecondsLeft to the default -1.
PhaseScope::~PhaseScope() { EnterPhase(door_, before_); }

}  // namespace console
