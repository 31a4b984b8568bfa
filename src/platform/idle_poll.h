#pragma once
#include <memory>

#include "platform/idle.h"

// Waits in poll() on the Host's link and console, so an idle door costs no
// CPU and wakes at once when a key or a caller's byte comes in. A wait lasts
// its milliseconds of the door's time.
class DoorTime;
std::unique_ptr<Idle> MakePollIdle(const DoorTime& time);
