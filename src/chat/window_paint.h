#pragma once
// Painting a chat window on both screens: each character in its colour from
// the window's table, a row retyped from its buffer or blanked.
#include <cstdint>
#include <string_view>

#include "chat/chat_window.h"

namespace console { struct DoorConsole; }

namespace chat {

// The colours of entry c when it has bit 7, else the defaults of entry 27;
// sent only where they differ from the current ones.
void SetCharColour(console::DoorConsole& door, const ColourTable& colours, uint8_t c);
void WriteColoured(console::DoorConsole& door, const ColourTable& colours, std::string_view text);
// The text, then a line end counted for the pager.
void WriteColouredLine(console::DoorConsole& door, const ColourTable& colours, std::string_view text);
// The shown text of the row, from the window's left column.
void RetypeRow(console::DoorConsole& door, const ChatWindow& window, int row);
// The window's part of the row overwritten with blanks, in the window's
// colours when `coloured`.
void BlankRow(console::DoorConsole& door, const ChatWindow& window, int row, bool coloured);

}  // namespace chat
