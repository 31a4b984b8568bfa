#pragma once

struct ChatSession;
struct DoorConsole;

// The layout file of the current screen set into the chat; false (after a
// report) when there is none that can be used.
[[nodiscard]] bool LoadScreenSet(DoorConsole& door, ChatSession& chat);
