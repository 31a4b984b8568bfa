#include "platform/text_screen.h"

#include <gtest/gtest.h>

TEST(TextScreen, WritesWrapsAndScrollsInsideItsWindow) {
  TextScreen s(10, 4);
  s.SetWindow(3, 2, 6, 3);  // 4 columns, 2 rows
  s.Write("abcdefgh");
  EXPECT_EQ(s.RowText(2), "  abcd    ");
  EXPECT_EQ(s.RowText(3), "  efgh    ");
  s.Write("\r\nij");
  EXPECT_EQ(s.RowText(2), "  efgh    ");
  EXPECT_EQ(s.RowText(3), "  ij      ");
  EXPECT_EQ(s.RowText(1), "          ");
  EXPECT_EQ(s.CursorX(), 3);
  EXPECT_EQ(s.CursorY(), 2);
}

TEST(TextScreen, FullRowThenLineEndTakesOneRow) {
  TextScreen s(4, 3);
  s.Write("abcd\r\nx");
  EXPECT_EQ(s.RowText(1), "abcd");
  EXPECT_EQ(s.RowText(2), "x   ");
}

TEST(TextScreen, BackspaceBellAndCursorOutsideWindow) {
  TextScreen s(10, 3);
  s.Write("ab\x08" "c\x07");
  EXPECT_EQ(s.RowText(1), "ac        ");
  EXPECT_EQ(s.BellCount(), 1u);
  s.GotoXY(11, 1);
  EXPECT_EQ(s.CursorX(), 3);
  s.GotoXY(10, 3);
  EXPECT_EQ(s.CursorColumn(), 10);
}

TEST(TextScreen, ClearInsertAndDeleteLines) {
  TextScreen s(3, 3);
  s.Write("aaa" "bbb" "ccc");
  s.GotoXY(1, 2);
  s.InsertLine();
  EXPECT_EQ(s.RowText(2), "   ");
  EXPECT_EQ(s.RowText(3), "bbb");
  s.DeleteLine();
  EXPECT_EQ(s.RowText(2), "bbb");
  s.GotoXY(2, 1);
  s.SetAttribute(0x1E);
  s.ClearToLineEnd();
  EXPECT_EQ(s.RowText(1), "a  ");
  EXPECT_EQ(s.At(3, 1).attr, 0x1E);
  s.ClearWindow();
  EXPECT_EQ(s.RowText(2), "   ");
  EXPECT_EQ(s.CursorX(), 1);
}
