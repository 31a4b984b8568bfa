/*
 * Feeds keys one by one to a chat window and checks the result in three places: the window's line
 * buffers, the local screen and the bytes sent to the caller. Window prepares an empty window with
 * the cursor in its first cell, and Type passes keys to TypeChar, which handles wrapping, erasing,
 * scrolling and abbreviations. Tests that look at sent bytes call GoRemote first and drain earlier
 * output with TakeSent. The caller's avatar flag decides whether scrolling and clearing use
 * terminal commands or redrawn rows.
 */
#include "chat/window_typing.h"

#include <random>
#include <string>
#include <vector>

#include "chat/chat_geometry.h"
#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/chat_window.h"
#include "chat/text_library.h"
#include "chat/window_paint.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class ChatWindowTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.sysopName = "Sam Sysop";
    records::callerInfo.userName = "John Smith";
  }

  // Sets up the session's sysop window again on each call, so a reference from an earlier call
  // names the same object. The screen itself isn't cleared: tests that loop over cases call
  // ClearWindow first to get rid of old text.
  chat::ChatWindow& Window(uint8_t left, uint8_t right, uint8_t top, uint8_t bottom) {
    chat::ChatWindow& w = session.sysopWindow;
    SetGeometry(w, {left, right, top, bottom});
    chat::FillColourTable(w.colours, chat::kSysopColour);
    EmptyWindow(w);
    MoveCursor(door, left, top);
    return w;
  }

  // Drops TypeChar's answer, which asks for a redraw. A test of that answer has to call TypeChar
  // itself.
  void Type(chat::ChatWindow& w, std::string_view keys) {
    for (char c : keys) (void)TypeChar(door, session, w, static_cast<uint8_t>(c), false);
  }

  std::string Row(int row) const { return ScreenRow(row); }

  chat::ChatSession session;
};

// Each line ends with Enter, so the cursor finishes one row below the last text, or the window
// scrolls if that text was on the bottom row.
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "L" + std::to_string(i) + "\r";
  return text;
}

TEST_F(ChatWindowTest, FullRowWithoutBlankStaysBrokenAtTheEdge) {
  chat::ChatWindow& w = Window(1, 80, 2, 11);
  Type(w, std::string(80, 'x'));
  EXPECT_EQ(Row(2), std::string(80, 'x'));
  // The row changes as soon as column 80 is filled, not when the next character arrives. With no
  // blank in the row there is no word to carry down.
  EXPECT_EQ(w.currentRow, 3);
  EXPECT_EQ(ShownText(w, 3), "");
  Type(w, "y");
  EXPECT_EQ(Row(3), "y");
  EXPECT_EQ(ShownText(w, 2), std::string(80, 'x'));
}

TEST_F(ChatWindowTest, WordCrossingTheRightEdgeMovesToTheNextRow) {
  chat::ChatWindow& w = Window(42, 80, 2, 22);
  const std::string first(30, 'a');
  // The window is 39 columns wide. The 30 letters and the blank end at column 72, which leaves
  // room for 8 of the word's 10 letters, so the whole word moves down. It then starts at column 42
  // and leaves the cursor at 52.
  Type(w, first + " bcdefghijk");
  const std::string margin(41, ' ');
  EXPECT_EQ(Row(2), margin + first);
  EXPECT_EQ(Row(3), margin + "bcdefghijk");
  // The old row, as it goes to the chat log, keeps its blank but not the word.
  EXPECT_EQ(ShownText(w, 2), first + " ");
  // A buffered line begins with blanks for the columns left of the window, so an index in it
  // matches a screen column. ShownText leaves that margin out.
  EXPECT_EQ(w.lines[3].view(), margin + "bcdefghijk");
  EXPECT_EQ(w.currentRow, 3);
  EXPECT_EQ(screen.CursorX(), 52);
}

TEST_F(ChatWindowTest, NextRowGivesTheFinishedLineForTheLog) {
  chat::ChatWindow& w = Window(1, 20, 2, 5);
  Type(w, "one two three four");
  // The line is returned to the caller of NextRow because typing goes on in the row below. The
  // next text fills columns 1 to 20 with "abcdefgh ijklmnopqrs"; the word begun at "i" then moves
  // to row 4 and is completed there.
  chat::WindowLine finished = NextRow(door, w, false, false);
  EXPECT_EQ(finished.view(), "one two three four");
  Type(w, "abcdefgh ijklmnopqrstu");
  EXPECT_EQ(ShownText(w, 3), "abcdefgh ");
  EXPECT_EQ(ShownText(w, 4), "ijklmnopqrstu");
}

struct HalfScrollCase {
  uint8_t bottom;             // the window starts on row 2
  int firstKept;              // first line that stays in the window
  uint8_t typingRow;
};

TEST_F(ChatWindowTest, EnterOnTheBottomRowScrollsHalfAWindow) {
  // Half the height, rounded down, scrolls away. Ten rows lose L1 to L5 and keep five lines, so
  // typing goes on in row 7. Eleven rows also lose five but keep six, which gives row 8.
  const HalfScrollCase cases[] = {{11, 6, 7}, {12, 6, 8}};
  for (const auto& c : cases) {
    screen.ClearWindow();
    chat::ChatWindow& w = Window(1, 80, 2, c.bottom);
    const int height = c.bottom - 1;
    Type(w, Lines(1, height));
    EXPECT_EQ(w.currentRow, c.typingRow) << height;
    for (int row = 2; row < c.typingRow; ++row)
      EXPECT_EQ(Row(row), "L" + std::to_string(c.firstKept + row - 2)) << height << " row " << row;
    for (int row = c.typingRow; row <= c.bottom; ++row) {
      EXPECT_EQ(Row(row), "") << height << " row " << row;
      // The buffers of the freed rows must be empty too, or a later redraw would bring back the
      // old lines.
      EXPECT_EQ(ShownText(w, row), "");
    }
    Type(w, "x");
    EXPECT_EQ(Row(c.typingRow), "x");
  }
}

TEST_F(ChatWindowTest, AvatarScrollsOneLineWithOneCommand) {
  GoRemote();
  records::callerInfo.avatar = true;
  // The rows just above and below the window are filled so that a scroll reaching outside its
  // bounds would be noticed.
  screen.GotoXY(1, 1);
  screen.Write("TITLE");
  screen.GotoXY(1, 12);
  screen.Write("SEPARATOR");
  chat::ChatWindow& w = Window(1, 80, 2, 11);
  // Nine lines bring the cursor to row 11, the bottom, without a scroll. Draining the output here
  // leaves only the tenth line and its scroll to examine.
  Type(w, Lines(1, 9));
  TakeSent();
  Type(w, "L10\r");
  const std::string sent = TakeSent();
  // After the two command bytes come the number of lines, 1, and the area: top 2, left 1, bottom
  // 11 and right 80.
  const std::string command("\x16\x0A\x01\x02\x01\x0B\x50", 7);
  ASSERT_NE(sent.find(command), std::string::npos);
  EXPECT_EQ(sent.find(command, sent.find(command) + 1), std::string::npos);
  EXPECT_EQ(w.currentRow, 11);
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(Row(row), "L" + std::to_string(row)) << row;
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(Row(1), "TITLE");
  EXPECT_EQ(Row(12), "SEPARATOR");
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 11);
  Type(w, "z");
  // One byte is enough only if the console's record of cursor and colour is still right after the
  // scroll.
  EXPECT_EQ(TakeSent(), "z");
  EXPECT_EQ(Row(11), "z");
}

TEST_F(ChatWindowTest, AvatarScrollGivesBackTheScreenAboveTheStatusLines) {
  records::callerInfo.avatar = true;
  // Scrolling narrows the local screen's window to the chat window for a moment. Afterwards it
  // must have its full width again and the height the status page leaves: 23 rows with page 1, all
  // 25 with page 10.
  const std::pair<uint8_t, int> cases[] = {{1, 23}, {10, 25}};
  for (auto [page, bottom] : cases) {
    door.status.statusPage = page;
    chat::ChatWindow& w = Window(42, 80, 2, 5);
    Type(w, Lines(1, 4));
    EXPECT_EQ(screen.WindowTop(), 1);
    EXPECT_EQ(screen.WindowLeft(), 1);
    EXPECT_EQ(screen.WindowRight(), 80);
    EXPECT_EQ(screen.WindowBottom(), bottom) << int(page);
  }
}

struct ClearCase {
  uint8_t left, right, top, bottom;
  std::string command;
};

TEST_F(ChatWindowTest, CtrlWOnAvatarSendsTheFiveByteClear) {
  GoRemote();
  records::callerInfo.avatar = true;
  // After the two command bytes come the colour, the number of rows and the number of columns. The
  // first window has 10 rows (0Ah) of 80 columns (50h), the second 21 rows (15h) of 39 columns
  // (27h).
  const ClearCase cases[] = {
      {1, 80, 2, 11, std::string("\x16\x0C\x1E\x0A\x50", 5)},
      {42, 80, 2, 22, std::string("\x16\x0C\x1E\x15\x27", 5)},
  };
  for (const auto& c : cases) {
    screen.ClearWindow();
    screen.GotoXY(1, 1);
    screen.Write("TITLE");
    chat::ChatWindow& w = Window(c.left, c.right, c.top, c.bottom);
    // Entry 27 holds the window's default colour, which the clear command carries. It is set after
    // Window, which fills the whole table anew.
    w.colours[27] = 0x1E;
    Type(w, "one\rtwo\rthree");
    TakeSent();
    Type(w, "\x17");
    EXPECT_NE(TakeSent().find(c.command), std::string::npos) << int(c.left);
    EXPECT_EQ(Row(1), "TITLE");
    for (int row = c.top; row <= c.bottom; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(w.currentRow, c.top);
    Type(w, "a");
    EXPECT_EQ(screen.At(c.left, c.top).ch, 'a');
    EXPECT_EQ(screen.At(c.left, c.top).attr, 0x1E);
  }
}

TEST_F(ChatWindowTest, CtrlWWithoutAvatarBlanksEveryRow) {
  GoRemote();
  chat::ChatWindow& w = Window(1, 39, 2, 6);
  Type(w, "one\rtwo\rthree");
  TakeSent();
  Type(w, "\x17");
  // The command byte 16h must not reach a caller without AVATAR, whose terminal wouldn't
  // understand it.
  EXPECT_EQ(TakeSent().find('\x16'), std::string::npos);
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(w.currentRow, 2);
}

struct TypingCase {
  std::string name;
  std::string keys;
  std::vector<std::string> rows;  // screen rows 2, 3, ...
  uint8_t currentRow;
  int cursorColumn;
};

TEST_F(ChatWindowTest, BackspaceCtrlYAndIgnoredKeys) {
  const std::string full(80, 'f');
  // Taking back an Enter removes no character: the cursor returns to column 4, behind "abc". A row
  // broken at the edge had no Enter, so there the backspace erases the character in column 80. 7Fh
  // is printable here and takes up a column, while FFh is ignored.
  const TypingCase cases[] = {
      {"backspace after Enter only goes up", "abc\r\b", {"abc", ""}, 2, 4},
      {"second backspace erases", "abc\r\b\b", {"ab", ""}, 2, 3},
      {"typing on after taking back Enter", "abc\r\bd", {"abcd"}, 2, 5},
      {"backspace at the top row does nothing", "\b\b", {""}, 2, 1},
      {"row above filled to the edge loses its last character", full + "\b",
       {std::string(79, 'f'), ""}, 2, 80},
      {"Ctrl-Y blanks the current row only", "abc\rdef\x19", {"abc", ""}, 3, 1},
      {"Ctrl-Y then typing starts at the left", "abc\rdef\x19gh", {"abc", "gh"}, 3, 3},
      {"control keys are ignored", "a\x01\x02\x1B\x7F\xFF" "b", {"a\x7F" "b"}, 2, 4},
  };
  for (const auto& c : cases) {
    screen.ClearWindow();
    chat::ChatWindow& w = Window(1, 80, 2, 11);
    Type(w, c.keys);
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(Row(static_cast<int>(i) + 2), c.rows[i]) << c.name << " row " << i + 2;
    EXPECT_EQ(w.currentRow, c.currentRow) << c.name;
    EXPECT_EQ(screen.CursorY(), c.currentRow) << c.name;
    EXPECT_EQ(screen.CursorX(), c.cursorColumn) << c.name;
  }
}

struct ExpansionCase {
  std::string keys;
  std::string shown;  // the line's shown text afterwards
  bool expanded;
};

TEST_F(ChatWindowTest, WordEndsExpandLibraryKeys) {
  ASSERT_TRUE(files.ReplaceFile(records::sessionInfo.homeDir.str() + "KALVOR.LIB", "brb be right back\r\n"));
  // The library file has to exist before this call, and the loaded entries are released at the end
  // of the test.
  LoadLibrary(door, session.library);
  GoRemote();
  // The key expands when a character that ends a word follows it, Enter included, and the
  // expansion comes before that character. An opening bracket may stand in front of the key, but a
  // letter may not: in "xbrb" the word is a different one.
  const ExpansionCase cases[] = {
      {"brb.", "be right back.", true},
      {"brb!", "be right back!", true},
      {"brb,", "be right back,", true},
      {"brb:", "be right back:", true},
      {"brb;", "be right back;", true},
      {"brb?", "be right back?", true},
      {"brb ", "be right back ", true},
      {"(brb)", "(be right back)", true},
      {"xbrb ", "xbrb ", false},
      {"ok brb\r", "ok be right back", true},
  };
  for (const auto& c : cases) {
    screen.ClearWindow();
    chat::ChatWindow& w = Window(42, 80, 2, 11);
    TakeSent();
    Type(w, c.keys);
    EXPECT_EQ(ShownText(w, 2), c.shown) << c.keys;
    // ScreenRow gives a row without its trailing blanks, so they are taken off the expected text
    // as well.
    std::string row = c.shown;
    while (row.back() == ' ') row.pop_back();
    EXPECT_EQ(ScreenRow(2), std::string(41, ' ') + row) << c.keys;
    // The key is erased character by character on the caller's screen too.
    EXPECT_EQ(TakeSent().find("\b \b\b \b\b \b") != std::string::npos, c.expanded) << c.keys;
  }
  FreeLibrary(session.library);
}

TEST_F(ChatWindowTest, CtrlYLeavesAMarginOfBlanks) {
  chat::ChatWindow& w = Window(42, 80, 2, 11);
  Type(w, "abc\x19");
  // The margin must stay when the line is blanked. Without it the next character would be stored
  // at column 1 instead of column 42.
  EXPECT_EQ(w.lines[2].view(), std::string(41, ' '));
  EXPECT_EQ(ShownText(w, 2), "");
}

struct RedrawCase {
  std::string keys;
  bool redraw;  // what the last key's TypeChar answers
};

// Ctrl-R is the chat loop's to serve: typing only says it came, also from
// the text an abbreviation typed, and draws nothing for it.
TEST_F(ChatWindowTest, TypeCharAsksTheChatLoopToRedrawForCtrlR) {
  ASSERT_TRUE(files.ReplaceFile(records::sessionInfo.homeDir.str() + "KALVOR.LIB", "rd over\x12 and out\r\n"));
  LoadLibrary(door, session.library);
  // In "rd " the final blank expands the abbreviation, whose text has a Ctrl-R in the middle. The
  // answer must still be true after the rest of the text is typed. Ctrl-W is served by TypeChar
  // itself and asks for nothing.
  const RedrawCase cases[] = {
      {"\x12", true}, {"hello\x12", true}, {"hello", false}, {"\x17", false}, {"rd ", true}, {"rd", false},
  };
  for (const auto& c : cases) {
    chat::ChatWindow& w = Window(1, 80, 2, 11);
    Type(w, c.keys.substr(0, c.keys.size() - 1));
    // Cleared after all keys but the last, so that the check of row 1 shows only what the last key
    // drew.
    screen.ClearWindow();
    EXPECT_EQ(TypeChar(door, session, w, static_cast<uint8_t>(c.keys.back()), false), c.redraw) << c.keys;
    EXPECT_EQ(Row(1), "") << c.keys;
  }
  FreeLibrary(session.library);
}

struct ColourCase {
  uint8_t entry;
  uint8_t foreground, background;
};

TEST_F(ChatWindowTest, EntriesWithBit7HaveTheirOwnColours) {
  // Bits 0 to 3 are the foreground: 8Ch gives 12 on 0. F9h gives 9 on 7, because bit 7 is only the
  // flag and is masked out of the background. The default 1Eh gives 14 on 1.
  const ColourCase cases[] = {
      {0x8C, 12, 0},  // bit 7: own colours
      {0x0C, 14, 1},  // bit 7 clear: the window's defaults from entry 27
      {0xF9, 9, 7},   // background is bits 4 to 6 only
  };
  chat::ColourTable table;
  chat::FillColourTable(table, 0x1E);
  for (const auto& c : cases) {
    table['A'] = c.entry;
    chat::SetCharColour(door, table, 'A');
    EXPECT_EQ(door.console.currentForeground, c.foreground) << int(c.entry);
    EXPECT_EQ(door.console.currentBackground, c.background) << int(c.entry);
  }
  table[0] = 0x8C;
  chat::SetCharColour(door, table, 0);
  EXPECT_EQ(door.console.currentForeground, 14);  // character 0 takes the defaults
}

TEST_F(ChatWindowTest, ColourIsSentOnlyWhenItChanges) {
  GoRemote();
  chat::ColourTable table;
  chat::FillColourTable(table, chat::kSysopColour);
  table['!'] = 0x8C;
  chat::WriteColoured(door, table, "ab");
  EXPECT_EQ(TakeSent(), "\x1B[1;33;40mab");
  chat::WriteColoured(door, table, "c!d");
  // "c" goes out without a colour code because the first call left the right colour set. Only "!"
  // has its own, so there is one change before it and one back after it.
  EXPECT_EQ(TakeSent(), "c\x1B[1;31;40m!\x1B[1;33;40md");
}

TEST_F(ChatWindowTest, ATypedKeyCostsOneByteWhenColourAndCursorAreInPlace) {
  GoRemote();
  chat::ChatWindow& w = Window(42, 80, 2, 22);
  Type(w, "a");
  TakeSent();
  Type(w, "b");
  EXPECT_EQ(TakeSent(), "b");
  // With the cursor elsewhere, one move and the character.
  MoveCursor(door, 1, 1);
  TakeSent();
  Type(w, "c");
  // "a" and "b" fill columns 42 and 43, so typing resumes at row 2, column 44. The colour hasn't
  // changed and isn't sent again.
  EXPECT_EQ(TakeSent(), "\x1B[2;44Hc");
  Type(w, "\b");
  EXPECT_EQ(TakeSent(), "\b \b");
}

TEST_F(ChatWindowTest, OneRowWindowScrollsWithinItself) {
  for (bool avatar : {false, true}) {
    records::callerInfo.avatar = avatar;
    chat::ChatWindow& w = Window(1, 10, 5, 5);
    // "abcd efghi" fills the ten columns. The unfinished word has to move down, but the only row
    // is also the bottom one, so "abcd" scrolls away and the word goes on in the same row. Both
    // ways of scrolling must handle this.
    Type(w, "abcd efghijk");
    EXPECT_EQ(w.currentRow, 5) << avatar;
    EXPECT_EQ(ShownText(w, 5), "efghijk") << avatar;
    Type(w, "\rxy");
    EXPECT_EQ(w.currentRow, 5);
    EXPECT_EQ(ShownText(w, 5), "xy");
  }
}

// Noise from either side never takes typing out of the window or a line past
// its buffer.
TEST_F(ChatWindowTest, RandomKeysKeepTheWindowInItsBounds) {
  SetDefaultColours(session);
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (bool avatar : {false, true}) {
    records::callerInfo.avatar = avatar;
    chat::ChatWindow& w = Window(45, 80, 50, 60);
    for (int i = 0; i < 4000; ++i) {
      // A third of the keys are control codes, so Enter, backspace and the clearing keys come
      // often enough to hit many states. The others range from 32 to 255.
      uint8_t key = static_cast<uint8_t>(random() % 3 == 0 ? random() % 32 : 32 + random() % 224);
      (void)TypeChar(door, session, w, key, false);
      ASSERT_GE(w.currentRow, w.top);
      ASSERT_LE(w.currentRow, w.bottom);
      for (int r = w.top; r <= w.bottom; ++r) ASSERT_LE(w.lines[r].size(), 81u);
      // The current line has the tighter limit, since typing goes on behind its last character and
      // that must not lie past the right edge.
      ASSERT_LE(w.lines[w.currentRow].size(), w.right);
    }
  }
}

}  // namespace
