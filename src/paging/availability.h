#pragma once

struct DoorConsole;

// The availability file, else the weekly map and Scroll Lock.
[[nodiscard]] bool sysopAvailable(DoorConsole& door);
