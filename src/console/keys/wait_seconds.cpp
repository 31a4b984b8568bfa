#include "console/keys/wait_seconds.h"

#include "console/output/door_console.h"
#include "console/output/remote_link.h"
#include "platform/host.h"

namespace console {

// 18 ticks a second, counted modulo a day so that a wait across midnight
// lasts its full time. It sleeps in the door's one wait, which wakes when the
// line has something; each wake looks at the line, so a caller who hangs up
// is noticed within the wait. Keys stay where they are.
void WaitSeconds(DoorConsole& door, uint8_t seconds) {
  platform::Clock& clock = *door.host.clock;
  const uint32_t wanted = seconds * 18u;
  const uint32_t start = clock.BiosTicks();
  for (;;) {
    uint32_t elapsed = (clock.BiosTicks() + platform::kTicksPerDay - start) % platform::kTicksPerDay;
    if (elapsed >= wanted) return;
    WatchLine(door);
    door.host.idle->Wait(static_cast<int>(MillisecondsUntilTick(clock.Now(), start + wanted)));
  }
}

}  // namespace console
