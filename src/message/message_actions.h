#pragma once
// What a message to the sysop asks of the session above it.
#include <cstdint>
#include <string_view>

namespace console { struct DoorConsole; }

namespace message {

struct MessageActions {
  // Runs the external editor's command line on the caller's line and gives
  // its result word (0: it ended normally with exit code 0).
  uint16_t (*runEditor)(console::DoorConsole& door, std::string_view commandLine) = nullptr;
};

}  // namespace message
