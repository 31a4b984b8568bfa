#pragma once
#include <cstdint>
#include <string_view>

struct ChatSession;
struct DoorConsole;

// Kind 255 session header, 0 line chat, 1 sysop, 2 caller. The windows'
// margins are cut from their lines.
void WriteChatLog(DoorConsole& door, const ChatSession& chat, uint8_t kind, std::string_view text);
