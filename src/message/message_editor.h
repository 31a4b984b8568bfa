#pragma once
// Messages to the sysop: a caller who found the sysop away leaves one, typed
// in the line editor or, on an ANSI terminal with editorCommand set, in the
// external full-screen editor, and it is posted into messageArea.
#include <cstdint>
#include <string_view>

#include "message/message_library.h"

namespace console { struct DoorConsole; }

namespace message {

struct MessageActions {
  // Runs the external editor's command line on the caller's line and gives
  // its result word (0: it ended normally with exit code 0).
  uint16_t (*runEditor)(console::DoorConsole& door, std::string_view commandLine) = nullptr;
};

void messageToSysop(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject, std::string_view area,
                    MessageLibrary& library, const MessageActions& actions);

}  // namespace message
