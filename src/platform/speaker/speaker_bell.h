#pragma once
#include <memory>

#include "platform/speaker.h"

// bell: a BEL to the local terminal on fd at each tone start.
std::unique_ptr<Speaker> MakeBellSpeaker(int fd);
