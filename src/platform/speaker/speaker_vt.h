#pragma once
#include <memory>

#include "platform/speaker.h"

namespace platform {

// vt: the PC speaker of a Linux virtual console through KIOCSOUND on fd.
std::unique_ptr<Speaker> MakeVtSpeaker(int fd);
// True when fd is a Linux virtual console, where vt sounds.
bool IsVirtualConsole(int fd);

}  // namespace platform
