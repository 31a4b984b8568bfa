#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace platform {

// alsa[:DEVICE]: a sound card through ALSA, "default" when the device is
// empty. Null and an error text when it cannot be opened.
std::unique_ptr<Speaker> MakeAlsaSpeaker(const std::string& device, std::string& error);

}  // namespace platform
