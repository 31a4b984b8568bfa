/*
 * Exercises the in-memory character screen: writing, wrapping, scrolling, clearing and moving rows
 * within a window. Coordinates start at 1, and GotoXY, CursorX and CursorY count from the window's
 * corner, while RowText reads whole screen rows. A wrap waits until the next printed character, so
 * filling the last cell does not scroll.
 */
#include "core/text_screen.h"

#include <gtest/gtest.h>

TEST(TextScreen, WritesWrapsAndScrollsInsideItsWindow) {
  core::TextScreen s(10, 4);
  s.SetWindow(3, 2, 6, 3);  // 4 columns, 2 rows
  s.Write("abcdefgh");
  EXPECT_EQ(s.RowText(2), "  abcd    ");
  EXPECT_EQ(s.RowText(3), "  efgh    ");
  s.Write("\r\nij");
  EXPECT_EQ(s.RowText(2), "  efgh    ");
  EXPECT_EQ(s.RowText(3), "  ij      ");
  EXPECT_EQ(s.RowText(1), "          ");
  // Column 3 here is relative to the window, whose left edge is screen column 3, so the cursor
  // stands in screen column 5.
  EXPECT_EQ(s.CursorX(), 3);
  EXPECT_EQ(s.CursorY(), 2);
}

TEST(TextScreen, FullRowThenLineEndTakesOneRow) {
  core::TextScreen s(4, 3);
  // The CR arrives while the wrap is still pending and cancels it; an immediate wrap would leave
  // row 2 empty and put the x on row 3.
  s.Write("abcd\r\nx");
  EXPECT_EQ(s.RowText(1), "abcd");
  EXPECT_EQ(s.RowText(2), "x   ");
}

TEST(TextScreen, BackspaceBellAndCursorOutsideWindow) {
  core::TextScreen s(10, 3);
  // The literal is split because \x08c would be read as one hex escape. Backspace only moves the
  // cursor, and the c then overwrites the b.
  s.Write("ab\x08" "c\x07");
  EXPECT_EQ(s.RowText(1), "ac        ");
  EXPECT_EQ(s.BellCount(), 1u);
  // A target outside the window is ignored entirely, not clamped.
  s.GotoXY(11, 1);
  EXPECT_EQ(s.CursorX(), 3);
  s.GotoXY(10, 3);
  EXPECT_EQ(s.CursorColumn(), 10);
}

TEST(TextScreen, ClearInsertAndDeleteLines) {
  core::TextScreen s(3, 3);
  s.Write("aaa" "bbb" "ccc");
  s.GotoXY(1, 2);
  // The inserted row pushes bbb down, and ccc drops off the bottom for good.
  s.InsertLine();
  EXPECT_EQ(s.RowText(2), "   ");
  EXPECT_EQ(s.RowText(3), "bbb");
  s.DeleteLine();
  EXPECT_EQ(s.RowText(2), "bbb");
  s.GotoXY(2, 1);
  s.SetAttribute(0x1E);
  s.ClearToLineEnd();
  EXPECT_EQ(s.RowText(1), "a  ");
  // Cleared cells take the current attribute, not the one they had.
  EXPECT_EQ(s.At(3, 1).attr, 0x1E);
  s.ClearWindow();
  EXPECT_EQ(s.RowText(2), "   ");
  EXPECT_EQ(s.CursorX(), 1);
}

// Rows move as a whole in a window as wide as the screen and column by
// column in a narrower one; what lies outside the window never moves.
TEST(TextScreen, RowsMoveInsideTheWindowOnly) {
  const struct {
    const char* what;
    int left, right;
    void (*act)(core::TextScreen&);
    const char* rows[5];
  } cases[] = {
      {"scroll, full width", 1, 5, [](core::TextScreen& s) { s.ScrollWindowUp(); },
       {"00000", "22222", "33333", "     ", "44444"}},
      {"scroll, narrow", 2, 4, [](core::TextScreen& s) { s.ScrollWindowUp(); },
       {"00000", "12221", "23332", "3   3", "44444"}},
      {"insert, full width", 1, 5, [](core::TextScreen& s) { s.GotoXY(1, 2); s.InsertLine(); },
       {"00000", "11111", "     ", "22222", "44444"}},
      {"insert, narrow", 2, 4, [](core::TextScreen& s) { s.GotoXY(1, 2); s.InsertLine(); },
       {"00000", "11111", "2   2", "32223", "44444"}},
      {"delete, full width", 1, 5, [](core::TextScreen& s) { s.GotoXY(1, 1); s.DeleteLine(); },
       {"00000", "22222", "33333", "     ", "44444"}},
      {"delete, narrow", 2, 4, [](core::TextScreen& s) { s.GotoXY(1, 2); s.DeleteLine(); },
       {"00000", "11111", "23332", "3   3", "44444"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core::TextScreen s(5, 5);
    // Exactly 25 characters fill the 5 by 5 screen without scrolling it, so row n holds the digit
    // n - 1.
    s.Write("0000011111222223333344444");
    s.SetWindow(c.left, 2, c.right, 4);
    c.act(s);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(s.RowText(row), c.rows[row - 1]) << row;
  }
}
