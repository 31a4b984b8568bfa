#pragma once
// The one table of the sysop's hot-keys, served by the key reader and, while
// the key reader's hot-keys are off, by the window chat.
#include <cstdint>

namespace chat {
struct ChatActions;
struct ChatSession;
}
namespace console { struct DoorConsole; }

namespace session {

// A key outside the window chat (chat null) or inside it.
void ServeSysopKey(console::DoorConsole& door, uint8_t scanCode, chat::ChatSession* chat);
// What a chat calls back: the sysop's keys in the window chat (this table)
// and the caller's Zmodem upload.
const chat::ChatActions& ChatWiring();
// Makes the key reader serve the table.
void InstallHotKeys(console::DoorConsole& door);

}  // namespace session
