#pragma once
#include <memory>

#include "platform/speaker.h"

// none: no sound.
std::unique_ptr<Speaker> MakeNoSpeaker();
