#pragma once

namespace console { struct DoorConsole; }

namespace external {

// The sysop looks at a text file the caller cannot see.
void ViewFile(console::DoorConsole& door);

}  // namespace external
