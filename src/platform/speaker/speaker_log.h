#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace platform {

class DoorTime;

// log:FILE: a line per tone change (format in speaker_log.cpp). Null and an
// error text when the file cannot be opened.
std::unique_ptr<Speaker> MakeLogSpeaker(const std::string& path, const DoorTime& time,
                                        std::string& error);

}  // namespace platform
