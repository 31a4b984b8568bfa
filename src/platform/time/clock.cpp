#include "platform/clock.h"

namespace platform {

uint32_t MillisecondsOfDay(const DosDateTime& t) {
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.millisecond;
}

uint32_t MillisecondsToNextMinute(const DosDateTime& t) {
  return 60000u - (t.second * 1000u + t.millisecond);
}

// Tick n begins at the first millisecond m with m * ticks a day / ms a day
// at least n, the rounding TicksOfDay uses.
uint32_t MillisecondsUntilTick(const DosDateTime& t, uint32_t tick) {
  const uint64_t begins = (static_cast<uint64_t>(tick % kTicksPerDay) * kMillisecondsPerDay + kTicksPerDay - 1) / kTicksPerDay;
  const uint64_t now = MillisecondsOfDay(t);
  const uint64_t ahead = (begins + kMillisecondsPerDay - now) % kMillisecondsPerDay;
  return ahead > kMillisecondsPerDay / 2 ? 0 : static_cast<uint32_t>(ahead);
}

}  // namespace platform
