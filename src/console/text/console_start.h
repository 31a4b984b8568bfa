#pragma once
// The console made ready for the run: the key reader started, and the hooks
// by which the lower floors reach this one installed (a lost carrier is told
// on the screen and in the log; the status area is drawn when due).
namespace console {

struct DoorConsole;

// The hooks alone (a test's console, whose key reader starts when asked).
void InstallConsoleHooks(DoorConsole& door);
// The hooks, then the key reader.
void StartConsole(DoorConsole& door);

}  // namespace console
