#pragma once
// Typing into a chat window on both screens: backspace, word wrap, the
// abbreviations at a word's end, scrolling at the bottom, the chat log.
#include <cstdint>

#include "chat/chat_window.h"

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// One character typed by the window's party; nested for the characters an
// abbreviation types itself. True when it (or the text its word end expanded
// to) was Ctrl-R: the chat loop then redraws the chat, with the cursor in
// this window.
[[nodiscard]] bool TypeChar(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t c,
                            bool nested);
// Moves typing from a finished row to the next one (scrolling on the bottom
// row), wrapping the unfinished word when asked; gives the finished line as it
// stands afterwards, for the chat log.
WindowLine NextRow(console::DoorConsole& door, ChatWindow& window, bool draw, bool wrap);

}  // namespace chat
