#pragma once
#include <memory>
#include <string>

#include "platform/link.h"

namespace platform {

// tcp:HOST:PORT: the door connects to the caller at Open().
std::unique_ptr<Link> MakeTcpLink(const std::string& host, const std::string& port, bool telnet);

}  // namespace platform
