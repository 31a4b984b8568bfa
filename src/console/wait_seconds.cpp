#include <algorithm>

#include "console/input.h"
#include "console/remote_link.h"
#include "platform/host.h"

// 18 ticks a second, counted modulo a day so that a wait across midnight
// lasts its full time. It sleeps in short steps; each step first sends what
// is buffered and looks at the line, so a caller who hangs up is noticed
// within the wait.
void WaitSeconds(uint8_t seconds) {
  Clock& clock = *TheHost().clock;
  const uint32_t wanted = seconds * 18u;
  const uint32_t start = clock.BiosTicks();
  for (;;) {
    uint32_t elapsed = (clock.BiosTicks() + kTicksPerDay - start) % kTicksPerDay;
    if (elapsed >= wanted) return;
    WatchLine();
    uint64_t remainingMs = (static_cast<uint64_t>(wanted - elapsed) * 86400000u + kTicksPerDay - 1) / kTicksPerDay;
    clock.SleepMilliseconds(static_cast<unsigned>(std::clamp<uint64_t>(remainingMs, 1, 20)));
  }
}
