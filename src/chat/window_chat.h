#pragma once

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// One window per party, the clock, and the sysop's own keys, until the
// sysop's Escape.
void RunWindowChat(console::DoorConsole& door, ChatSession& chat);

}  // namespace chat
