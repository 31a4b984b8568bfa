#pragma once
// A speaker back end by its --speaker= name, for the door and the station.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/time/clock_real.h"
#include "platform/speaker.h"

namespace platform {

// vt, bell, none, alsa, alsa:DEVICE, wav:FILE, log:FILE.
[[nodiscard]] bool IsSpeakerName(std::string_view name);
// vt and bell sound on the terminal that `terminal` gives (asked only for
// them). The reason when it cannot be made.
MadeSpeaker MakeNamedSpeaker(const std::string& name, const std::function<int()>& terminal, const DoorTime& time);

}  // namespace platform
