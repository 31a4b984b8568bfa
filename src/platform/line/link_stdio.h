#pragma once
#include <memory>

#include "platform/link.h"

namespace platform {

// stdio: the caller on standard input and output; the line is not touched
// before Open().
std::unique_ptr<Link> MakeStdioLink(bool telnet);

}  // namespace platform
