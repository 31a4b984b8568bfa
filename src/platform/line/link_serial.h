#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/link.h"

namespace platform {

// The device is asked for at Open(), so a default port can follow the drop
// file read after the link was made.
std::unique_ptr<Link> MakeSerialLink(std::function<std::string()> device, bool telnet);

}  // namespace platform
