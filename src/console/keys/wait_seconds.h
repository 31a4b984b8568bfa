#pragma once
#include <cstdint>

namespace console {

struct DoorConsole;

// A timed pause of the door's clock that keeps watching the caller's line.
void WaitSeconds(DoorConsole& door, uint8_t seconds);

}  // namespace console
