#pragma once

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// The chat for callers without ANSI: lines on both screens until the
// sysop's Escape.
void RunLineChat(console::DoorConsole& door, ChatSession& chat);

}  // namespace chat
