#pragma once
// Draws screen grids on an ANSI terminal: 16-colour SGR, CP437 as UTF-8 (or
// ASCII stand-ins), and
// only the cells that differ from the grid drawn last. The caller writes the
// bytes; nothing here touches a terminal. Expects autowrap off.
#include <string>

#include "platform/local_console/console_frame.h"

namespace platform {

class TtyRenderer {
 public:
  // The bytes that turn the last grid drawn into this one (empty when they
  // are the same).
  std::string Draw(const ScreenGrid& grid);
  // The terminal's picture is unknown (new, cleared, resized): the next Draw
  // clears it and draws every cell.
  void Invalidate() { valid_ = false; }
  // The terminal's size; cells outside are not drawn. A change invalidates
  // and gives true.
  bool SetViewport(int columns, int rows);
  // ASCII stand-ins instead of UTF-8, for a terminal that is not UTF-8.
  void SetAscii(bool ascii) {
    ascii_ = ascii;
    valid_ = false;
  }

 private:
  ScreenGrid last_;
  bool valid_ = false;
  bool ascii_ = false;
  int attr_ = -1;  // the terminal's current attribute, -1 when unknown
  int viewColumns_ = core::TextScreen::kMaxColumns, viewRows_ = core::TextScreen::kMaxRows;
};

// SGR for a PC attribute: foreground bits 0-3 (bit 3 bright), background
// bits 4-6, blink bit 7.
std::string SgrOf(uint8_t attr);

}  // namespace platform
