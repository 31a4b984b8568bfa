#pragma once

namespace console { struct DoorConsole; }

namespace external {

// The sysop's hang-up of the caller and the change of the caller's security.

void HangUp(console::DoorConsole& door);
void ChangeSecurity(console::DoorConsole& door);

}  // namespace external
