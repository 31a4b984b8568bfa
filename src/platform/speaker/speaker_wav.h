#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace platform {

class DoorTime;

// wav:FILE: the tones as a WAV file (format in speaker_wav.cpp), lengths in
// the door's time. An error text when the file cannot be written.
MadeSpeaker MakeWavSpeaker(const std::string& path, const DoorTime& time);

}  // namespace platform
