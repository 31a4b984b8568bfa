#pragma once
// Page tunes: text files of TONE f d and WAIT d lines (d in hundredths of a
// second), played over and over while the page rings.
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace console { struct DoorConsole; }

namespace paging {

struct PageState;

struct Tune {
  platform::FileReader file;
  std::string line;   // the line carried out next
  // Whether a line of this round, and of the one before, took time. The
  // first round is the first line alone, when the file ends after it.
  bool roundTookTime = false;
  bool lastRoundTookTime = true;
};

// Carries out lines until a key is waiting, the file ends or the page's time
// is up; returns whether a key is waiting.
[[nodiscard]] bool PlayTuneLines(console::DoorConsole& door, Tune& tune, PageState& page);
// At the end of the file: back to its first line. The line read last is
// still carried out first, so the lines play in file order.
void RestartTuneAtEnd(console::DoorConsole& door, Tune& tune, PageState& page);
// Waits with the countdown running, measured on the DOS clock across
// midnight; a key that comes meanwhile ends the wait at once.
void WaitHundredths(console::DoorConsole& door, uint16_t hundredths, PageState& page);

}  // namespace paging
