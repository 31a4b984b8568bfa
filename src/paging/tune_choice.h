#pragma once

struct DoorConsole;
struct Tune;

// Picks KALVOR1.SNG to KALVOR9.SNG or the program's own SNG file at random
// and reads its first line; false when there is none to play.
[[nodiscard]] bool OpenTune(DoorConsole& door, Tune& tune);
