#pragma once
// The local PC text screen as cells of character and attribute, with a text
// window, a current attribute and a cursor relative to the window. Renderers
// (tty, socket) draw it; nothing here touches a terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kMaxColumns = 255;
  static constexpr int kMaxRows = 255;

  explicit TextScreen(int columns = 80, int rows = 25);
  void Resize(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Window in absolute 1-based screen coordinates, inclusive; clamped to the
  // screen. The cursor moves to the window's top left.
  void SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }
  int WindowWidth() const { return right_ - left_ + 1; }
  int WindowHeight() const { return bottom_ - top_ + 1; }

  uint8_t Attribute() const { return attr_; }
  void SetAttribute(uint8_t attr) { attr_ = attr; }

  // Cursor relative to the window, 1-based. A place outside the window is
  // ignored.
  int CursorX() const { return cursorColumn_ - left_ + 1; }
  int CursorY() const { return cursorRow_ - top_ + 1; }
  void GotoXY(int x, int y);
  // Absolute cursor, for renderers.
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }

  // Writes as the PC console does: CR, LF, BS and BEL act, everything else is
  // shown. A character written in the window's last column leaves the cursor
  // there with a pending wrap, as terminal emulators do, so that a full row
  // followed by CR LF takes one row on both screens.
  void Write(uint8_t c);
  void Write(std::string_view text);

  // Puts back a copy taken earlier; renderers see it as a change.
  void RestoreFrom(const TextScreen& saved);

  void ClearWindow();
  void ClearToLineEnd();
  void InsertLine();
  void DeleteLine();
  void ScrollWindowUp();

  const Cell& At(int column, int row) const;  // absolute, 1-based
  // The Columns() cells of one screen row (1 to Rows()), left to right.
  const Cell* RowCells(int row) const;
  std::string RowText(int row) const;         // characters of one screen row
  unsigned BellCount() const { return bells_; }
  uint64_t Version() const { return version_; }

 private:
  Cell& CellAt(int column, int row);
  static void FillCells(Cell* first, std::size_t count, Cell value);
  void Act(uint8_t c);  // CR, LF, BS or BEL
  void NewLine();
  void BlankRow(int row);
  void MoveRows(int from, int to, int count);
  void Touch() { ++version_; }

  int columns_ = 80, rows_ = 25;
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  int cursorColumn_ = 1, cursorRow_ = 1;
  bool pendingWrap_ = false;
  uint8_t attr_ = 0x07;
  unsigned bells_ = 0;
  uint64_t version_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> rowAt_;  // where each screen row's cells are in cells_
};

}  // namespace core
