#pragma once
#include <memory>
#include <string>

#include "platform/link.h"

namespace platform {

// Accepts one caller on HOST:PORT at Open(); port 0 takes any free port.
// After binding it writes "kalvor: listening on HOST:PORT" to stderr.
std::unique_ptr<Link> MakeListenLink(const std::string& host, const std::string& port, bool telnet);

}  // namespace platform
