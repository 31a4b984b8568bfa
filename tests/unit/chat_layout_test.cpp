/*
 * Checks where the chat screen puts its two windows, headers, separator and clock, and what
 * happens to typed text when the layout changes. StartChat brings the shared session into a
 * default layout and draws it, Type feeds keys to one window, and the tests then compare the
 * window's stored lines with the cells of the fake screen. Both have to agree, since a change of
 * layout moves the stored text and draws it anew. Window rows and columns count from 1.
 */
#include <string>

#include "chat/chat_geometry.h"
#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/window_typing.h"
#include "lib/screen_set_format.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/language.h"
#include "support/fake_host.h"

namespace {

class ChatLayoutTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.sysopName = "Sam Sysop";
    records::sessionInfo.programTitle = "Kalvor Chat";
    records::callerInfo.userName = "John Smith";
  }

  void StartChat(bool vertical) {
    // Has to be set before UseDefaultLayout, which places the windows according to the split.
    session.verticalSplit = vertical;
    UseDefaultLayout(session);
    EmptyWindow(session.sysopWindow);
    EmptyWindow(session.callerWindow);
    RedrawChat(door, session, false);
  }

  void Type(chat::ChatWindow& w, std::string_view keys) {
    // Goes through uint8_t so that characters above 0x7F do not turn negative.
    for (char c : keys) (void)TypeChar(door, session, w, static_cast<uint8_t>(c), false);
  }

  chat::ChatSession session;
};

// A geometry is written as left, right, top, bottom.
struct GeometryCase {
  uint16_t lines;
  bool vertical;
  chat::Geometry sysop, caller;
};

TEST_F(ChatLayoutTest, DefaultGeometryForBothSplits) {
  // Row 1 and the last row stay outside the windows. One above the other, a separator row lies
  // between them: with 30 lines it is row 15, leaving rows 2 to 14 (13 rows) to the sysop and 16
  // to 29 (14 rows) to the caller. Side by side, columns 40 and 41 are left for the bar.
  const GeometryCase cases[] = {
      {23, false, {1, 80, 2, 11}, {1, 80, 13, 22}}, {24, false, {1, 80, 2, 11}, {1, 80, 13, 23}},
      {30, false, {1, 80, 2, 14}, {1, 80, 16, 29}}, {60, false, {1, 80, 2, 29}, {1, 80, 31, 59}},
      {23, true, {1, 39, 2, 22}, {42, 80, 2, 22}},  {24, true, {1, 39, 2, 23}, {42, 80, 2, 23}},
      {30, true, {1, 39, 2, 29}, {42, 80, 2, 29}},  {60, true, {1, 39, 2, 59}, {42, 80, 2, 59}},
  };
  for (const auto& c : cases) {
    records::callerInfo.screenLines = c.lines;
    session.verticalSplit = c.vertical;
    SetDefaultGeometry(session);
    EXPECT_EQ(GeometryOf(session.sysopWindow), c.sysop) << c.lines << " " << c.vertical;
    EXPECT_EQ(GeometryOf(session.callerWindow), c.caller) << c.lines << " " << c.vertical;
  }
}

TEST_F(ChatLayoutTest, ScreenLinesOutsideTheRangeAreKeptWithin) {
  // The range is 23 to 60; a setting of 0 counts as 23 too.
  for (auto [lines, expected] : {std::pair{0, 23}, {22, 23}, {61, 60}, {200, 60}}) {
    records::callerInfo.screenLines = static_cast<uint16_t>(lines);
    EXPECT_EQ(chat::ChatScreenLines(), expected) << lines;
  }
}

TEST_F(ChatLayoutTest, DefaultLayoutOneAboveTheOther) {
  StartChat(false);
  const std::string top = ScreenRow(1);
  EXPECT_EQ(top.substr(0, 10), " Sam Sysop");
  EXPECT_EQ(top.substr(68), "Kalvor Chat");  // ends in column 79
  EXPECT_EQ(ScreenRow(12), " John Smith");
  EXPECT_EQ(ScreenRow(23), std::string(records::languageTable.texts[5].view()));
  // Column 80 lies past the end of the texts, so this shows that the bar's background runs the
  // full width.
  for (int row : {1, 12, 23}) EXPECT_EQ(screen.At(80, row).attr >> 4, 1) << row;
  EXPECT_EQ(screen.At(1, 2).attr >> 4, 0);
  EXPECT_EQ(screen.CursorY(), 13);  // typing position of the caller's window
}

TEST_F(ChatLayoutTest, DefaultLayoutSideBySide) {
  StartChat(true);
  const std::string top = ScreenRow(1);
  EXPECT_EQ(top.substr(0, 10), " Sam Sysop");
  // 80 - 11 leaves 69 columns, so 34 blanks go before the title.
  EXPECT_EQ(top.substr(34, 11), "Kalvor Chat");  // centred: from column 35
  EXPECT_EQ(top.substr(69), "John Smith");
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(screen.At(40, row).ch, 0xDE) << row;
    EXPECT_EQ(screen.At(41, row).ch, 0xDD) << row;
    EXPECT_EQ(screen.At(40, row).attr, 0x01) << row;
  }
  EXPECT_NE(screen.At(40, 23).ch, 0xDE);  // the hint line, no bar
  EXPECT_EQ(screen.CursorX(), 42);
  EXPECT_EQ(screen.CursorY(), 2);
}

struct ClockCase {
  uint8_t startHour, startMinute, hour, minute;
  // Where the text starts, counted from 1. It moves left as the minutes grow: 31 characters from
  // column 49 and 33 from column 47 both end in column 79.
  int column;
  std::string text;
};

TEST_F(ChatLayoutTest, ClockOnTheSeparatorEndsInColumn79) {
  const ClockCase cases[] = {
      {12, 0, 12, 7, 49, "Time : 12:07   Mins chatted : 7"},
      {10, 0, 12, 0, 47, "Time : 12:00   Mins chatted : 120"},
      {23, 55, 0, 5, 48, "Time : 00:05   Mins chatted : 10"},  // over midnight
  };
  for (const auto& c : cases) {
    StartChat(false);
    // Minutes since midnight. In the last case 23:55 is 1435 and the clock shows 5; 5 - 1435 +
    // 1440 gives the 10 minutes chatted.
    session.startMinute = static_cast<uint16_t>(c.startHour * 60 + c.startMinute);
    // A place away from the clock, so that a cursor left behind on row 12 would be noticed.
    screen.GotoXY(5, 3);
    DrawChatClock(door, session, c.hour, c.minute, 7, 1, 1997);
    const std::string row = ScreenRow(12);
    EXPECT_EQ(row.substr(c.column - 1), c.text) << c.text;
    EXPECT_EQ(row.size(), 79u);
    EXPECT_EQ(screen.At(c.column, 12).attr, 0x1B);
    EXPECT_EQ(screen.CursorX(), 5);  // the cursor is put back
    EXPECT_EQ(screen.CursorY(), 3);
  }
}

TEST_F(ChatLayoutTest, NoClockSideBySide) {
  // Side by side there is no separator row for the clock to stand on, so the screen text must not
  // change.
  StartChat(true);
  std::string before;
  for (int row = 1; row <= 23; ++row) before += ScreenRow(row) + "\n";
  DrawChatClock(door, session, 12, 30, 7, 1, 1997);
  std::string after;
  for (int row = 1; row <= 23; ++row) after += ScreenRow(row) + "\n";
  EXPECT_EQ(after, before);
}

TEST_F(ChatLayoutTest, ScreenSetClockFieldsInTheirPlaces) {
  records::sessionInfo.screenSetNumber = 1;
  // A field is column, row, foreground, background: this one gives attribute 0x1F at column 10 of
  // row 5.
  session.clockFields[chat::clockHour] = {10, 5, 15, 1};
  session.clockFields[chat::clockMinute] = {13, 5, 15, 1};
  session.clockFields[chat::clockDay] = {20, 5, 14, 0};
  session.clockFields[chat::clockMonth] = {23, 0, 14, 0};  // row 0: never drawn
  session.clockFields[chat::clockYear] = {26, 5, 14, 0};
  session.clockFields[chat::clockChatted] = {40, 6, 10, 0};
  session.startMinute = 9 * 60;
  DrawChatClock(door, session, 9, 4, 3, 2, 2001);
  // Hour, minute, day and year take two digits, the year 2001 as "01"; the minutes chatted are
  // written without a leading zero.
  EXPECT_EQ(ScreenRow(5), std::string(9, ' ') + "09 04     03    01");
  EXPECT_EQ(ScreenRow(6), std::string(39, ' ') + "4");
  EXPECT_EQ(screen.At(10, 5).attr, 0x1F);
  EXPECT_EQ(screen.At(40, 6).attr, 0x0A);
}

TEST_F(ChatLayoutTest, TurningTheSplitJoinsLinesBrokenOnlyByTheEdge) {
  StartChat(true);
  const std::string sentence = "the quick brown fox jumps over the lazy dog and runs away";
  Type(session.sysopWindow, sentence + "\rshort line\rlast");
  Type(session.callerWindow, "caller text\r");
  // "lazy" would end exactly in column 39, the window's last, and still goes to the next row. The
  // blank before it stays at the end of this row, so joining the rows gives back the sentence
  // unchanged.
  ASSERT_EQ(ShownText(session.sysopWindow, 2), "the quick brown fox jumps over the ");
  ToggleLayout(door, session);
  EXPECT_FALSE(session.verticalSplit);
  const chat::ChatWindow& sysop = session.sysopWindow;
  EXPECT_EQ(ShownText(sysop, 2), sentence);
  // Lines ended with Enter stay apart; only the break made by the edge is taken out.
  EXPECT_EQ(ShownText(sysop, 3), "short line");
  EXPECT_EQ(ShownText(sysop, 4), "last");
  EXPECT_EQ(sysop.currentRow, 4);
  EXPECT_EQ(ShownText(session.callerWindow, 13), "caller text");
  // The Enter after "caller text" left the typing position one row below it, and the turn keeps
  // that.
  EXPECT_EQ(session.callerWindow.currentRow, 14);
  EXPECT_EQ(ScreenRow(2), sentence);
  EXPECT_EQ(ScreenRow(13), "caller text");
  // And back: broken again at the 39-column edge, the caller's text now in
  // the right-hand window.
  ToggleLayout(door, session);
  EXPECT_EQ(ShownText(sysop, 2), "the quick brown fox jumps over the ");
  EXPECT_EQ(ShownText(sysop, 3), "lazy dog and runs away");
  EXPECT_EQ(ShownText(session.callerWindow, 2), "caller text");
  EXPECT_EQ(ScreenRow(2).substr(41), "caller text");
}

TEST_F(ChatLayoutTest, ReflowIntoALowerWindowDropsTheOldestLines) {
  StartChat(true);
  for (int i = 1; i <= 20; ++i) Type(session.sysopWindow, "line " + std::to_string(i) + "\r");
  ToggleLayout(door, session);  // 10 rows now: the window scrolls by halves
  const chat::ChatWindow& sysop = session.sysopWindow;
  // The last Enter left an empty current row, so the newest text stands one above it. The exact
  // row is left open, as it depends on how the window scrolled.
  EXPECT_EQ(ShownText(sysop, sysop.currentRow - 1), "line 20");
  EXPECT_LE(sysop.currentRow, sysop.bottom);
}

TEST_F(ChatLayoutTest, ShiftFWithoutALayoutFileFallsBackToTheDefault) {
  StartChat(true);
  Type(session.sysopWindow, "kept");
  // A colour unlike the default, so that the check below can tell that the table was filled anew.
  chat::FillColourTable(session.sysopWindow.colours, 0x8C);
  SelectScreenSet(door, session);
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 0);
  EXPECT_TRUE(session.verticalSplit);
  EXPECT_EQ(GeometryOf(session.sysopWindow), (chat::Geometry{1, 39, 2, 22}));
  EXPECT_EQ(session.sysopWindow.colours['x'], chat::kSysopColour);
  EXPECT_EQ(ShownText(session.sysopWindow, 2), "kept");
}

TEST_F(ChatLayoutTest, ShiftFShowsScreenSetOneAndAltF10LeavesIt) {
  chat::ScreenLayout layout;
  layout.sysopWindow = {3, 78, 2, 10};
  layout.callerWindow = {3, 78, 12, 21};
  chat::FillColourTable(layout.sysopColours, 0x0E);
  chat::FillColourTable(layout.callerColours, 0x0B);
  // Colours are looked up by character, so this changes the "!" alone.
  layout.callerColours['!'] = 0x8C;
  // A screen set takes two files: the .SCR holds the windows and colours, the .ANS the picture
  // drawn behind them.
  ASSERT_TRUE(files.ReplaceFile(records::sessionInfo.homeDir.str() + "KALVOR1.SCR", EncodeScreenLayout(layout)));
  ASSERT_TRUE(files.ReplaceFile(records::sessionInfo.homeDir.str() + "KALVOR1.ANS", "\x1B[2J\x1B[1;1HPICTURE"));
  StartChat(false);
  Type(session.callerWindow, "hello!");
  SelectScreenSet(door, session);
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 1);
  EXPECT_EQ(GeometryOf(session.callerWindow), layout.callerWindow);
  EXPECT_EQ(ScreenRow(1), "PICTURE");
  // The window starts in column 3, hence the two blanks, and its text is drawn over the picture.
  EXPECT_EQ(ScreenRow(12), "  hello!");
  // The "!" is the sixth character from column 3, so it stands in column 8. Its table colour 0x8C
  // arrives as 0x0C, without the top bit.
  EXPECT_EQ(screen.At(8, 12).attr, 0x0C);
  // With a screen set shown, the same call goes back to the default layout instead of turning the
  // split. The typed text moves along to row 13, the top of the caller's window there.
  ToggleLayout(door, session);
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 0);
  EXPECT_FALSE(session.verticalSplit);  // leaving a screen set keeps the split
  EXPECT_EQ(session.callerWindow.colours['!'], chat::kCallerColour);
  EXPECT_EQ(ScreenRow(13), "hello!");
}

}  // namespace
