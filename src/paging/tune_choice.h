#pragma once

namespace console { struct DoorConsole; }

namespace paging {

struct Tune;

// Picks KALVOR1.SNG to KALVOR9.SNG or the program's own SNG file at random
// and reads its first line; false when there is none to play.
[[nodiscard]] bool OpenTune(console::DoorConsole& door, Tune& tune);

}  // namespace paging
