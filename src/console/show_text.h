#pragma once
// The texts of the language table on both screens. A text that begins with
// "@" names a display file in textDir, which is shown instead.
#include <cstdint>

namespace console {

struct DoorConsole;

void showText(DoorConsole& door, uint16_t n, bool withLineEnd);

}  // namespace console
