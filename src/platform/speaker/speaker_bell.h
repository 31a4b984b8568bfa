#pragma once
#include <memory>

#include "platform/speaker.h"

namespace platform {

// bell: a BEL to the local terminal on fd at each tone start.
std::unique_ptr<Speaker> MakeBellSpeaker(int fd);

}  // namespace platform
