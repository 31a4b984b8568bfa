#pragma once
struct DoorConsole;

// The sysop's shell, run while the caller waits.
void DosShell(DoorConsole& door);
