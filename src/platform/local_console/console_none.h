#pragma once
#include <memory>

#include "platform/local_console.h"

namespace platform {

// none: shows nothing and never has a key.
std::unique_ptr<LocalConsole> MakeNoConsole();

}  // namespace platform
