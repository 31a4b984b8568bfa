#pragma once

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// The layout file of the current screen set into the chat; false (after a
// report) when there is none that can be used.
[[nodiscard]] bool LoadScreenSet(console::DoorConsole& door, ChatSession& chat);

}  // namespace chat
