/*
 * Waits through the host's idle object; without one, returns at once.
 */
#include "machine/multitasker.h"

#include "platform/host.h"

namespace platform {

void ReleaseTimeSlice(Host& host, int maxMilliseconds) {
  if (host.idle) host.idle->Wait(maxMilliseconds);
}

}  // namespace platform
