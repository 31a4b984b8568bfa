#pragma once
#include "platform/idle.h"

namespace platform {

struct Host;

// Gives the time slice back until input comes or a deadline passes: the
// loop's own (milliseconds of the door's clock) or one of the host's. The
// door once found out which multitasker it ran under and asked that one; on
// this host the operating system schedules, and every way of asking is a
// wait in the host's Idle on the line and the keyboard.
void ReleaseTimeSlice(Host& host, int maxMilliseconds = Idle::kNoDeadline);

}  // namespace platform
