/*
 * Keeps a character screen in memory: cells with attributes, a window, and a cursor that stays
 * inside it. Text is written in runs up to the window's right edge, and a full row leaves a
 * pending wrap that the next shown character carries out. Rows are reached through a table of row
 * places, so scrolling a window of full width turns the table instead of copying cells. Code that
 * reaches cells must therefore go through that table.
 */
#include "core/text_screen.h"

#include <algorithm>
#include <cstring>

#include "core/byte_runs.h"

namespace core {

TextScreen::TextScreen(int columns, int rows) { Resize(columns, rows); }

void TextScreen::Resize(int columns, int rows) {
  columns_ = std::clamp(columns, 1, kMaxColumns);
  rows_ = std::clamp(rows, 1, kMaxRows);
  cells_.assign(static_cast<size_t>(columns_) * rows_, Cell{});
  rowAt_.resize(static_cast<size_t>(rows_));
  // Each row starts in its own place; scrolling later changes the order.
  for (int r = 0; r < rows_; ++r) rowAt_[static_cast<size_t>(r)] = r;
  SetWindow(1, 1, columns_, rows_);
  Touch();
}

void TextScreen::SetWindow(int left, int top, int right, int bottom) {
  left_ = std::clamp(left, 1, columns_);
  // Clamped against the new left_, so the window is at least one column wide; bottom_ follows top_
  // in the same way.
  right_ = std::clamp(right, left_, columns_);
  top_ = std::clamp(top, 1, rows_);
  bottom_ = std::clamp(bottom, top_, rows_);
  cursorColumn_ = left_;
  cursorRow_ = top_;
  pendingWrap_ = false;
  Touch();
}

void TextScreen::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  // Positions count from 1 inside the window: x = 3 in a window starting at column 10 is screen
  // column 12.
  cursorColumn_ = left_ + x - 1;
  cursorRow_ = top_ + y - 1;
  pendingWrap_ = false;
  Touch();
}

// Has no range check: column and row count from 1 on the whole screen and must lie on it.
Cell& TextScreen::CellAt(int column, int row) {
  return cells_[static_cast<size_t>(rowAt_[static_cast<size_t>(row - 1)]) * columns_ + (column - 1)];
}

const Cell& TextScreen::At(int column, int row) const {
  static const Cell outside{};
  if (column < 1 || row < 1 || column > columns_ || row > rows_) return outside;
  return cells_[static_cast<size_t>(rowAt_[static_cast<size_t>(row - 1)]) * columns_ + (column - 1)];
}

// The row's cells lie side by side, columns_ of them. The pointer stops standing for this row once
// rows scroll or the size changes.
const Cell* TextScreen::RowCells(int row) const {
  return &cells_[static_cast<size_t>(rowAt_[static_cast<size_t>(row - 1)]) * columns_];
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text.push_back(static_cast<char>(At(c, row).ch));
  return text;
}

// The first cell is set and copied over the rest in doubling pieces.
void TextScreen::FillCells(Cell* first, std::size_t count, Cell value) {
  if (count == 0) return;
  first[0] = value;
  // Ten cells take copies of 1, 2, 4 and 2. A piece is never longer than what is already filled,
  // so source and target do not overlap.
  for (std::size_t done = 1; done < count; done *= 2) std::memcpy(first + done, first, std::min(done, count - done) * sizeof(Cell));
}

void TextScreen::BlankRow(int row) { FillCells(&CellAt(left_, row), static_cast<std::size_t>(WindowWidth()), Cell{' ', attr_}); }

// The window's part of `count` rows from row `from` to row `to`; the rows
// left behind hold what the caller blanks next. In a window as wide as the
// screen whole rows move: only their places in the row table turn.
void TextScreen::MoveRows(int from, int to, int count) {
  if (count <= 0 || from == to) return;
  if (left_ == 1 && right_ == columns_) {
    // The range covers the moved rows and those they displace. Scrolling rows 1-25 up turns 25
    // entries by one, and the old top row's cells come back as row 25 to be blanked.
    auto first = rowAt_.begin() + (std::min(from, to) - 1);
    auto last = rowAt_.begin() + (std::max(from, to) - 1 + count);
    if (to < from)
      std::rotate(first, first + (from - to), last);
    else
      std::rotate(first, last - (to - from), last);
    return;
  }
  const int width = WindowWidth();
  if (to < from) {
    // Going up, the topmost row is copied first, and going down the lowest, so no row is
    // overwritten before it has been read.
    for (int r = 0; r < count; ++r) std::copy_n(&CellAt(left_, from + r), width, &CellAt(left_, to + r));
  } else {
    for (int r = count - 1; r >= 0; --r) std::copy_n(&CellAt(left_, from + r), width, &CellAt(left_, to + r));
  }
}

void TextScreen::ScrollWindowUp() {
  // In a window of one row the count is 0 and only the blanking below happens.
  MoveRows(top_ + 1, top_, bottom_ - top_);
  BlankRow(bottom_);
  Touch();
}

// Leaves the column alone; a caller that wants the left edge sets it first.
void TextScreen::NewLine() {
  if (cursorRow_ < bottom_)
    ++cursorRow_;
  else
    ScrollWindowUp();
}

void TextScreen::Act(uint8_t c) {
  switch (c) {
    case '\r':
      cursorColumn_ = left_;
      pendingWrap_ = false;
      break;
    case '\n':
      // A line feed after a full row replaces the pending wrap, so the cursor goes down one row,
      // not two.
      pendingWrap_ = false;
      NewLine();
      break;
    case 0x08:
      pendingWrap_ = false;
      // Only moves the cursor; the character under it stays.
      if (cursorColumn_ > left_) --cursorColumn_;
      break;
    case 0x07:
      ++bells_;
      break;
  }
}

void TextScreen::Write(uint8_t c) { Write(std::string_view(reinterpret_cast<const char*>(&c), 1)); }

namespace {
// CR, LF, BS and BEL act; every other character is shown.
bool Acts(uint8_t c) { return c == '\r' || c == '\n' || c == 0x08 || c == 0x07; }
bool Shown(uint8_t c) { return !Acts(c); }
// The four acting codes are all below 0Eh. Others down there, such as 09h, only send RunLength to
// its check byte by byte.
bool MayAct(uint64_t word) { return byte_runs::AnyBelow(word, 0x0E); }
}  // namespace

// A run of shown characters fills its row at once, as the characters one by
// one would: the cursor ends after the last, or in the last column with a
// pending wrap.
void TextScreen::Write(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const uint8_t first = static_cast<uint8_t>(text[at]);
    if (Acts(first)) {
      Act(first);
      ++at;
      continue;
    }
    // Wrapping waits until another character is shown, so text that ends in the last column of the
    // bottom row does not scroll the window.
    if (pendingWrap_) {
      pendingWrap_ = false;
      cursorColumn_ = left_;
      NewLine();
    }
    // At least 1, because the cursor never rests beyond right_. From column 78 of 80, "hello" puts
    // "hel" here and "lo" on the next row.
    const std::size_t room = std::min(static_cast<std::size_t>(right_ - cursorColumn_ + 1), text.size() - at);
    // The first character is already known to be shown, so the search starts behind it.
    const std::size_t n = 1 + RunLength(text.substr(at + 1, room - 1), MayAct, Shown);
    Cell* cell = &CellAt(cursorColumn_, cursorRow_);
    for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<uint8_t>(text[at + i]), attr_};
    cursorColumn_ += static_cast<int>(n);
    if (cursorColumn_ > right_) {
      cursorColumn_ = right_;
      pendingWrap_ = true;
    }
    at += n;
  }
  Touch();
}

void TextScreen::ClearWindow() {
  for (int r = top_; r <= bottom_; ++r) BlankRow(r);
  cursorColumn_ = left_;
  cursorRow_ = top_;
  pendingWrap_ = false;
  Touch();
}

void TextScreen::ClearToLineEnd() {
  // Covers the cursor's own cell up to the window's edge, and the cursor does not move.
  FillCells(&CellAt(cursorColumn_, cursorRow_), static_cast<std::size_t>(right_ - cursorColumn_ + 1), Cell{' ', attr_});
  Touch();
}

void TextScreen::InsertLine() {
  // With the cursor on row 5 of 25, rows 5-24 move to 6-25 and the old row 25 is lost.
  MoveRows(cursorRow_, cursorRow_ + 1, bottom_ - cursorRow_);
  BlankRow(cursorRow_);
  Touch();
}

void TextScreen::DeleteLine() {
  MoveRows(cursorRow_ + 1, cursorRow_, bottom_ - cursorRow_);
  BlankRow(bottom_);
  Touch();
}

void TextScreen::RestoreFrom(const TextScreen& saved) {
  // Worked out before the copy overwrites version_. The result is above both numbers, so the
  // restored screen never carries a version either one had at that moment.
  uint64_t version = std::max(version_, saved.version_) + 1;
  *this = saved;
  version_ = version;
}

}  // namespace core
