#pragma once

namespace console { struct DoorConsole; }

namespace external {

// The sysop's shell, run while the caller waits.
void DosShell(console::DoorConsole& door);

}  // namespace external
