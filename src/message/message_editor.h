#pragma once
// Messages to the sysop: a caller who found the sysop away leaves one, typed
// in the line editor or, on an ANSI terminal with editorCommand set, in the
// external full-screen editor, and it is posted into messageArea.
#include <string_view>

#include "message/message_actions.h"
#include "message/message_library.h"

namespace console { struct DoorConsole; }

namespace message {

void messageToSysop(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject, std::string_view area,
                    MessageLibrary& library, const MessageActions& actions);

}  // namespace message
