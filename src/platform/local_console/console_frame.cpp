/*
 * Writes and reads the console's line protocol: whole screens, updates of changed cells, and a
 * program's bytes in hexadecimal. FrameReader cuts what it is fed into lines, and Line sends each
 * to the update under way, the screen under way or, between frames, to Header. Frames grow in
 * building_ and reach frame_ only when complete, so TakeFrame never gives half a picture. An
 * update starts from the last complete frame, so writer and reader must agree on that one.
 */
#include "platform/local_console/console_frame.h"

#include <algorithm>
#include <charconv>

#include "core/hex_digit.h"

namespace platform {

namespace {

// Four digits for each cell of the widest row, and 64 characters for the words and numbers ahead
// of them.
constexpr size_t kMaxLine = core::TextScreen::kMaxColumns * 4 + 64;

// Takes one number off the front: " 80 25" gives 80 and leaves " 25". The value may be overwritten
// even when the range check fails, so callers pass variables they then discard.
bool Number(std::string_view& text, int low, int high, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value < low || value > high) return false;
  text.remove_prefix(end - text.data());
  return true;
}


// Character first, then attribute, high digit first: 41h with attribute 07h becomes "4107".
void AppendCells(std::string& out, const core::Cell* cells, std::size_t count) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i)
    for (uint8_t b : {cells[i].ch, cells[i].attr}) {
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
}

// Four hexadecimal digits as a cell; false when they are not that.
bool CellOf(std::string_view digits, core::Cell& cell) {
  // Reads four digits unchecked for length, so the caller must pass at least that many.
  int d[4];
  for (int k = 0; k < 4; ++k)
    if ((d[k] = core::HexDigitValue(digits[k])) < 0) return false;
  cell = core::Cell{static_cast<uint8_t>(d[0] << 4 | d[1]), static_cast<uint8_t>(d[2] << 4 | d[3])};
  return true;
}
}  // namespace

ScreenGrid GridOf(const core::TextScreen& screen) {
  ScreenGrid grid;
  grid.columns = screen.Columns();
  grid.rows = screen.Rows();
  grid.cursorColumn = screen.CursorColumn();
  grid.cursorRow = screen.CursorRow();
  grid.cells.reserve(static_cast<size_t>(grid.columns) * grid.rows);
  // Rows count from 1 and are stored one after another; UpdateRun computes its positions from this
  // layout.
  for (int r = 1; r <= grid.rows; ++r) {
    const core::Cell* row = screen.RowCells(r);
    grid.cells.insert(grid.cells.end(), row, row + grid.columns);
  }
  return grid;
}

// 1000 bytes make two lines, of 512 and 488 bytes; no bytes make no line.
std::string PassthroughLines(std::string_view word, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr size_t kBytesPerLine = 512;
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    out += word;
    out.push_back(' ');
    for (char c : bytes.substr(at, kBytesPerLine)) {
      out.push_back(kHex[static_cast<uint8_t>(c) >> 4]);
      out.push_back(kHex[static_cast<uint8_t>(c) & 15]);
    }
    out.push_back('\n');
  }
  return out;
}

// An odd length leaves bytes as it was, but a bad digit leaves the part converted so far, so the
// result counts only on true.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = core::HexDigitValue(hex[i]), low = core::HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

std::string FrameText(const ScreenGrid& grid) {
  std::string out = "screen " + std::to_string(grid.columns) + " " + std::to_string(grid.rows) + " " +
                    std::to_string(grid.cursorColumn) + " " + std::to_string(grid.cursorRow) + "\n";
  out.reserve(out.size() + grid.cells.size() * 4 + grid.rows);
  for (int r = 1; r <= grid.rows; ++r) {
    AppendCells(out, &grid.At(1, r), static_cast<std::size_t>(grid.columns));
    out.push_back('\n');
  }
  return out;
}


// Both grids must have the same size, as from is read at to's positions. Each changed row gives
// one run from its first to its last changed cell, with the unchanged ones between: changes at
// columns 3 and 7 of row 5 give "5 3 " and 20 digits.
std::string UpdateText(const ScreenGrid& from, const ScreenGrid& to) {
  std::string runs;
  int count = 0;
  const std::size_t width = static_cast<std::size_t>(to.columns);
  for (int r = 1; r <= to.rows; ++r) {
    const core::Cell* was = &from.At(1, r);
    const core::Cell* now = &to.At(1, r);
    std::size_t first = 0, last = width;
    while (first < width && was[first] == now[first]) ++first;
    if (first == width) continue;
    while (was[last - 1] == now[last - 1]) --last;
    runs += std::to_string(r) + " " + std::to_string(first + 1) + " ";
    AppendCells(runs, now + first, last - first);
    runs.push_back('\n');
    ++count;
  }
  // The count goes ahead of the runs, so the reader knows where the update ends; it is 0 when only
  // the cursor moved.
  return "update " + std::to_string(to.cursorColumn) + " " + std::to_string(to.cursorRow) + " " +
         std::to_string(count) + "\n" + runs;
}

// A line without its end yet stays in buffer_ for the next call.
void FrameReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n') {
      if (!skipping_) Line(buffer_);
      buffer_.clear();
      skipping_ = false;
    } else if (!skipping_ && buffer_.size() < kMaxLine) {
      buffer_.push_back(c);
    } else if (!skipping_) {
      skipping_ = true;  // an over-long line breaks any frame it is in
      buffer_.clear();
      rowsRead_ = -1;
    }
  }
}

bool FrameReader::TakeFrame(ScreenGrid& frame) {
  if (!newFrame_) return false;
  // Copied rather than moved, because the next update starts from frame_. A frame not taken before
  // a newer one came is lost.
  frame = frame_;
  newFrame_ = false;
  return true;
}

void FrameReader::Line(std::string_view line) {
  if (runsLeft_ > 0) {
    if (UpdateRun(line)) {
      if (--runsLeft_ == 0) {
        frame_ = building_;
        newFrame_ = true;
      }
      return;
    }
    runsLeft_ = 0;  // broken: the update is dropped
    // The line that broke the update may itself be a header, so it is looked at again; with
    // runsLeft_ at 0 it goes to Header and cannot come back here.
    Line(line);
    return;
  }
  if (rowsRead_ < 0) {
    Header(line);
    return;
  }
  if (line.size() != static_cast<size_t>(building_.columns) * 4) {
    rowsRead_ = -1;  // broken: wait for the next header
    Line(line);
    return;
  }
  for (size_t i = 0; i < line.size(); i += 4) {
    core::Cell cell;
    if (!CellOf(line.substr(i, 4), cell)) {
      rowsRead_ = -1;
      return;
    }
    building_.cells.push_back(cell);
  }
  if (++rowsRead_ == building_.rows) {
    frame_ = std::move(building_);
    building_ = ScreenGrid{};
    rowsRead_ = -1;
    newFrame_ = haveFrame_ = true;
  }
}

void FrameReader::Header(std::string_view line) {
  if (line == "bye") {
    bye_ = true;
    return;
  }
  if (line == "passthrough on" || line == "passthrough off") {
    passthrough_ = line.ends_with("on");
    return;
  }
  std::string bytes;
  if (line.starts_with("out ") && FromHex(line.substr(4), bytes)) {
    output_ += bytes;
    return;
  }
  // Without an earlier whole screen there is nothing to change, so updates are ignored until one
  // has come.
  if (line.starts_with("update ") && haveFrame_) {
    // Leaves the space after the word, which Number skips. "update 10 5 2" means cursor column 10,
    // row 5 and two runs to follow.
    line.remove_prefix(6);
    ScreenGrid g = frame_;
    int runs = 0;
    if (!Number(line, 1, g.columns, g.cursorColumn) || !Number(line, 1, g.rows, g.cursorRow) ||
        !Number(line, 0, g.rows, runs) || !line.empty())
      return;
    building_ = std::move(g);
    runsLeft_ = runs;
    // No run line will follow to complete this frame, so it is finished here.
    if (runs == 0) {
      frame_ = building_;
      newFrame_ = true;
    }
    return;
  }
  if (!line.starts_with("screen ")) return;
  line.remove_prefix(6);
  ScreenGrid g;
  // The size is read first because it sets the limits for the cursor; anything left after the four
  // numbers rejects the header.
  if (!Number(line, 1, core::TextScreen::kMaxColumns, g.columns) || !Number(line, 1, core::TextScreen::kMaxRows, g.rows) ||
      !Number(line, 1, g.columns, g.cursorColumn) || !Number(line, 1, g.rows, g.cursorRow) || !line.empty())
    return;
  building_ = std::move(g);
  building_.cells.reserve(static_cast<size_t>(building_.columns) * building_.rows);
  // From 0 on, Line takes what follows as rows; -1 means no screen is being read.
  rowsRead_ = 0;
}

// "<row> <column> <cells>": the cells must fit in the row.
bool FrameReader::UpdateRun(std::string_view line) {
  int row = 0, column = 0;
  if (!Number(line, 1, building_.rows, row) || !Number(line, 1, building_.columns, column)) return false;
  if (line.empty() || line.front() != ' ') return false;
  line.remove_prefix(1);
  const std::size_t count = line.size() / 4;
  // In 80 columns a run at column 79 may hold 80 - 79 + 1 = 2 cells, so it cannot spill into the
  // next row.
  if (count == 0 || line.size() % 4 != 0 || count > static_cast<std::size_t>(building_.columns - column + 1))
    return false;
  std::vector<core::Cell> cells(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!CellOf(line.substr(i * 4, 4), cells[i])) return false;
  // Row 2, column 3 of an 80-column grid is at 1 * 80 + 2 = 82.
  std::copy(cells.begin(), cells.end(), building_.cells.begin() + (static_cast<std::ptrdiff_t>(row - 1) * building_.columns + column - 1));
  return true;
}

}  // namespace platform
