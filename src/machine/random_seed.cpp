/*
 * Packs the time of day into a seed, one byte per field: 01:02:03.04 gives 0x01020304.
 */
#include "machine/random_seed.h"

#include "machine/random.h"
#include "platform/clock.h"

namespace platform {

Random RandomFromClock(Clock& clock) {
  DosDateTime now = clock.Now();
  return Random(static_cast<uint32_t>(now.hour) << 24 | static_cast<uint32_t>(now.minute) << 16 |
                static_cast<uint32_t>(now.second) << 8 | now.hundredths);
}

}  // namespace platform
