#pragma once
#include <memory>

#include "platform/speaker.h"

namespace platform {

// none: no sound.
std::unique_ptr<Speaker> MakeNoSpeaker();

}  // namespace platform
