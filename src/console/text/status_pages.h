#pragma once
// The contents of the status pages 1 to 9, drawn into the status area.
#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace console {

struct DoorConsole;

// Draws page 1..9 into the current window (the two status rows).
void DrawStatusPage(DoorConsole& door, uint8_t page);
// Age on a day from a birth date "MM-DD-YY".
[[nodiscard]] int AgeOn(std::string_view birthDate, const platform::DosDateTime& today);

}  // namespace console
