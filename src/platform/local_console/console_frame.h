#pragma once
// A screen as it is shown: cells and cursor, copied from the TextScreen for
// the renderers, and its text forms on the console socket:
//   screen <cols> <rows> <cursorColumn> <cursorRow>\n
//   <rows> lines of <cols> cells, each 4 hex digits (CP437 byte, attribute)
// and, for a client that has the screen already, what changed:
//   update <cursorColumn> <cursorRow> <runs>\n
//   <runs> lines "<row> <column> <cells>" of changed cells in one row
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_screen.h"

namespace platform {

struct ScreenGrid {
  int columns = 0, rows = 0;
  int cursorColumn = 1, cursorRow = 1;  // absolute, 1-based
  std::vector<core::Cell> cells;        // row after row

  const core::Cell& At(int column, int row) const {  // inside the grid only
    return cells[static_cast<size_t>(row - 1) * columns + (column - 1)];
  }
  bool operator==(const ScreenGrid&) const = default;
};

ScreenGrid GridOf(const core::TextScreen& screen);
std::string FrameText(const ScreenGrid& grid);
// The update from one grid to another of the same size: per row, the cells
// from its first change to its last.
std::string UpdateText(const ScreenGrid& from, const ScreenGrid& to);

// A program's terminal bytes in passthrough, as lines of hexadecimal
// ("out <hex>" from the door, "in <hex>" from the client), each short
// enough for the line bounds of both sides.
std::string PassthroughLines(std::string_view word, std::string_view bytes);
// The bytes of the hexadecimal text; false when it is not that.
bool FromHex(std::string_view hex, std::string& bytes);

// Reads the door's side of the socket: frames and updates, a passthrough's
// bytes and the closing "bye". Lines are bounded; a broken frame or update is
// skipped up to the next header, and an update before any frame is ignored.
class FrameReader {
 public:
  void Feed(std::string_view bytes);
  // The newest complete frame since the last call, if one came.
  bool TakeFrame(ScreenGrid& frame);
  bool Bye() const { return bye_; }
  // Between "passthrough on" and "passthrough off": a program's terminal.
  bool Passthrough() const { return passthrough_; }
  std::string TakePassthroughOutput() { return std::exchange(output_, {}); }

 private:
  void Line(std::string_view line);
  void Header(std::string_view line);
  bool UpdateRun(std::string_view line);

  std::string buffer_;
  bool skipping_ = false;     // inside an over-long line
  ScreenGrid building_;
  int rowsRead_ = -1;         // -1: waiting for a header
  int runsLeft_ = 0;          // lines of the update being read
  bool haveFrame_ = false;
  ScreenGrid frame_;
  bool newFrame_ = false;
  bool bye_ = false;
  bool passthrough_ = false;
  std::string output_;
};

}  // namespace platform
