/*
 * Converts the door's marks to colour sequences and line ends, then hands the result to the
 * renderer. Colours are converted in a first pass and bars in a second.
 */
#include "console/text/marked_text.h"

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/console_render.h"
#include "console/text/pager.h"
#include "core/hex_digit.h"
#include "core/text.h"
#include "records/caller_info.h"

namespace console {

void PutMarked(DoorConsole& door, std::string_view text) {
  std::string converted = ConvertMarkup(text);
  // Keeps the bytes sent to the caller off the local screen, which the renderer draws itself.
  RemoteOnly callerOnly(door);
  LocalRender(door, converted);
}

void PutMarkedLine(DoorConsole& door, std::string_view text) {
  PutMarked(door, text);
  PutLineEnd(door);
}

std::string ConvertMarkup(std::string_view source) {
  core::Text<255> text(source);
  // Colour codes: 03h, a hexadecimal foreground digit and a background digit.
  for (;;) {
    std::size_t p = text.view().find('\x03');
    if (p == std::string_view::npos || p + 2 >= text.size()) break;
    int foreground = core::HexDigitValue(text[p + 1]);
    char background = text[p + 2];
    // 03h, E, 1 becomes foreground 14 on background 1. Without ANSI the three characters are just
    // removed.
    if (foreground >= 0 && background >= '0' && background <= '7') {
      text.erase(p, 3);
      if (records::callerInfo.ansi)
        text.insert(p, ColourSequence(static_cast<uint8_t>(foreground),
                                      static_cast<uint8_t>(background - '0')));
    } else {
      // Only the 03h goes; the characters after it stay as text.
      text.erase(p, 1);
    }
  }
  for (std::size_t p; (p = text.view().find('|')) != std::string_view::npos;) {
    text.erase(p, 1);
    text.insert(p, "\r\n");
  }
  return text.str();
}

}  // namespace console
