#pragma once
// A line typed in by the caller or the sysop (EditLine, on both screens), or
// by the sysop alone on the local screen (EditLocalLine).
#include <cstdint>

#include "core/text.h"

namespace console {

struct DoorConsole;

void EditLine(DoorConsole& door, core::Text<255>& text, uint8_t maxLength);
void EditLocalLine(DoorConsole& door, core::Text<255>& text, uint8_t maxLength);

}  // namespace console
