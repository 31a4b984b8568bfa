#pragma once
#include <memory>

#include "platform/link.h"

namespace platform {

// fd:N: the caller on a descriptor the door was given; not touched before
// Open().
std::unique_ptr<Link> MakeFdNumberLink(int fd, bool telnet);

}  // namespace platform
