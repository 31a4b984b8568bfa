#include "machine/random.h"
#include "platform/host.h"

// The seed is the DOS time of day: hour and minute in the high word, second
// and hundredths in the low word.
void SeedRandomFromClock() {
  DosDateTime now = TheHost().clock->Now();
  SetRandomState(static_cast<uint32_t>(now.hour) << 24 | static_cast<uint32_t>(now.minute) << 16 |
                 static_cast<uint32_t>(now.second) << 8 | now.hundredths);
}
