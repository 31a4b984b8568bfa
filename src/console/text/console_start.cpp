/*
 * Connects the console to the layers below through callbacks kept in the door, then starts the key
 * reader. The hooks go in first, so they are in place when the reader starts.
 */
#include "console/text/console_start.h"

#include "console/keys/input.h"
#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/status_line.h"

namespace console {

namespace {
// Enters the ending phase before the notice is written and logged.
void TellCarrierLost(DoorConsole& door) {
  EnterPhase(door, DoorPhase::kEnding);
  LocalWriteLine(door, "Carrier lost, returning to board...");
  LogEvent(door, 2, "Carrier lost, user offline");
}
}  // namespace

void InstallConsoleHooks(DoorConsole& door) {
  door.hooks.carrierLost = TellCarrierLost;
  door.hooks.statusRedraw = RedrawStatusIfDue;
}

void StartConsole(DoorConsole& door) {
  InstallConsoleHooks(door);
  StartInput(door);
}

}  // namespace console
