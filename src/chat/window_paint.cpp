/*
 * Text is painted one character at a time, each preceded by its colour from the window's table.
 * Row painting first moves the cursor to the window's left column, then writes the row's shown
 * text or blanks over it.
 */
#include "chat/window_paint.h"

#include <string>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/pager.h"

namespace chat {

void SetCharColour(console::DoorConsole& door, const ColourTable& colours, uint8_t c) {
  uint8_t entry = colours[c];
  uint8_t foreground, background;
  // Bit 7 marks an entry that has its own colours: 0x9E gives foreground 14 on background 1.
  // Character 0 takes the defaults even with that bit set.
  if (c != 0 && (entry & 0x80)) {
    foreground = entry & 0x0F;
    background = (entry >> 4) & 0x07;
  } else {
    foreground = colours[kDefaultEntry] & 0x0F;
    background = colours[kDefaultEntry] >> 4;
  }
  SetColours(door, {foreground, background});
}

void WriteColoured(console::DoorConsole& door, const ColourTable& colours, std::string_view text) {
  for (char c : text) {
    SetCharColour(door, colours, static_cast<uint8_t>(c));
    PutChar(door, static_cast<uint8_t>(c));
  }
}

void WriteColouredLine(console::DoorConsole& door, const ColourTable& colours, std::string_view text) {
  WriteColoured(door, colours, text);
  PutLine(door, "");
}

void RetypeRow(console::DoorConsole& door, const ChatWindow& window, int row) {
  MoveCursor(door, window.left, static_cast<uint8_t>(row));
  WriteColoured(door, window.colours, ShownText(window, row));
}

void BlankRow(console::DoorConsole& door, const ChatWindow& window, int row, bool coloured) {
  MoveCursor(door, window.left, static_cast<uint8_t>(row));
  // Clearing to the line end in a narrower window would wipe what stands to its right.
  if (window.right == 80) {
    ClearToLineEnd(door);
    return;
  }
  // Both edge columns belong to the window: left 1 and right 39 give 39 blanks.
  std::string blanks(window.right - window.left + 1, ' ');
  if (coloured)
    WriteColoured(door, window.colours, blanks);
  else
    PutText(door, blanks);
}

}  // namespace chat
