#pragma once
#include "machine/random.h"

namespace platform {

class Clock;

// Seeded with the DOS time of day: hour and minute in the high word, second
// and hundredths in the low word.
[[nodiscard]] Random RandomFromClock(Clock& clock);

}  // namespace platform
