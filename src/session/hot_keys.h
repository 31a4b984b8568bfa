#pragma once
// The one table of the sysop's hot-keys, served by the key reader and, while
// the key reader's hot-keys are off, by the window chat.
#include <cstdint>

namespace chat { struct ChatSession; }
namespace console { struct DoorConsole; }

namespace session {

// A key outside the window chat (chat null) or inside it.
void ServeSysopKey(console::DoorConsole& door, uint8_t scanCode, chat::ChatSession* chat);

}  // namespace session
