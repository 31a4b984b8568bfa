#pragma once
#include <memory>

#include "platform/idle.h"

namespace platform {

// The door's one wait: poll() on the host's link, its console and the
// signal pipe until the nearest deadline, so an idle door sleeps and wakes
// at once for a key, a caller's byte or a signal. Deadlines are of the
// door's time, which may run faster than the machine's.
// The host is read at every wait, so it may be filled in after.
class DoorTime;
struct Host;
std::unique_ptr<Idle> MakePollIdle(const DoorTime& time, const Host& host);

}  // namespace platform
