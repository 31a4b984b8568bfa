#pragma once
// The external editor's road: the hand-off files MSGINF. and MSGTMP. in the
// current directory, the command line with %P and %B, and the posting of
// what the editor wrote.
#include <cstdint>
#include <string>
#include <string_view>

#include "message/message_base.h"
#include "message/message_actions.h"

namespace console { struct DoorConsole; }

namespace message {

constexpr std::string_view kMessageInfoFile = "MSGINF.";
constexpr std::string_view kMessageTextFile = "MSGTMP.";

// The command with every %P (any letter case) replaced by the port number
// and every %B by the speed.
std::string EditorCommandLine(std::string_view command, uint16_t portNumber, uint16_t baudRate);

void RunExternalEditor(console::DoorConsole& door, MessageBaseLibrary& library, std::string_view from, std::string_view to,
                       std::string_view subject, std::string_view area, const MessageActions& actions);

}  // namespace message
