#pragma once
#include <cstdint>
#include <string_view>

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// Kind 255 session header, 0 line chat, 1 sysop, 2 caller. The windows'
// margins are cut from their lines.
void WriteChatLog(console::DoorConsole& door, const ChatSession& chat, uint8_t kind, std::string_view text);

}  // namespace chat
