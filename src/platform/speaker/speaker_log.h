#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace platform {

class DoorTime;

// log:FILE: a line per tone change (format in speaker_log.cpp). An error
// text when the file cannot be opened.
MadeSpeaker MakeLogSpeaker(const std::string& path, const DoorTime& time);

}  // namespace platform
