#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace platform {

// alsa[:DEVICE]: a sound card through ALSA, "default" when the device is
// empty. An error text when it cannot be opened.
MadeSpeaker MakeAlsaSpeaker(const std::string& device);

}  // namespace platform
