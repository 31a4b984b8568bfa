#pragma once
struct DoorConsole;

// The sysop looks at a text file the caller cannot see.
void ViewFile(DoorConsole& door);
