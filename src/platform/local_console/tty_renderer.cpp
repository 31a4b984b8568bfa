/*
 * Turns a screen grid into the escape sequences and characters that bring a terminal from the last
 * grid drawn to this one. Draw compares the cells inside the viewport with last_ and appends those
 * that changed, while SetViewport clears valid_ so that the next Draw starts over. The string Draw
 * gives must reach the terminal, since last_ and attr_ already count it as shown.
 */
#include "platform/local_console/tty_renderer.h"

#include <algorithm>

#include "core/cp437.h"

namespace platform {

namespace {

// PC colour order (blue, green, cyan, red...) to ANSI order (red, green, yellow, blue...).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

// Attribute 0x1E gives ESC[0;93;44m: colour 6 maps to 3 plus 90, and 1 maps to 4 plus 40. The
// leading 0 ends a blink left on by the cell before.
std::string SgrOf(uint8_t attr) {
  int fg = kAnsiColour[attr & 7] + ((attr & 0x08) ? 90 : 30);
  int bg = kAnsiColour[(attr >> 4) & 7] + 40;
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + ((attr & 0x80) ? ";5m" : "m");
}

bool TtyRenderer::SetViewport(int columns, int rows) {
  if (columns == viewColumns_ && rows == viewRows_) return false;
  viewColumns_ = columns;
  viewRows_ = rows;
  valid_ = false;
  return true;
}

std::string TtyRenderer::Draw(const ScreenGrid& grid) {
  std::string out;
  bool full = !valid_ || grid.columns != last_.columns || grid.rows != last_.rows;
  if (full) {
    out = "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
  }
  int columns = std::min(grid.columns, viewColumns_), rows = std::min(grid.rows, viewRows_);
  int atColumn = 0, atRow = 0;  // where the terminal's cursor is, 0 when unknown
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const core::Cell& cell = grid.At(c, r);
      if (!full && cell == last_.At(c, r)) continue;
      if (c != atColumn || r != atRow) MoveTo(out, c, r);
      if (cell.attr != attr_) {
        out += SgrOf(cell.attr);
        attr_ = cell.attr;
      }
      if (ascii_)
        out.push_back(core::Cp437ToAscii(cell.ch));
      else
        core::AppendUtf8(out, core::Cp437ToUnicode(cell.ch));
      atColumn = c + 1;
      atRow = r;
    }
  }
  // Drawing cells moves the terminal's cursor, so any output ends by putting it back at the grid's
  // place.
  if (!out.empty() || full || grid.cursorColumn != last_.cursorColumn || grid.cursorRow != last_.cursorRow)
    MoveTo(out, std::min(grid.cursorColumn, columns), std::min(grid.cursorRow, rows));
  last_ = grid;
  valid_ = true;
  return out;
}

}  // namespace platform
