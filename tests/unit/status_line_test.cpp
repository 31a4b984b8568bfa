/*
 * Draws the door's status area in the last two rows of an 80 by 25 screen and checks its text,
 * colours, cursor and scrolling. The fixture fills the global caller and session records. A test
 * then picks a page in door.status.statusPage, calls DrawStatusLine() and reads the screen back.
 * Pages 2 to 7 take their data from a binary image that LoadExitInfo() builds byte by byte, and
 * page 10 stands for no status area. The text window shrinks or grows with the area, so the order
 * of drawing and removing matters within a test.
 */
#include "console/output/door_console.h"
#include "console/text/status_line.h"
#include "console/text/status_pages.h"

#include <string>
#include <vector>

#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class StatusLineTest : public DoorTest {
 protected:
  void SetUp() override {
    // The base must set up first; the values below are written over what it leaves in the shared
    // records.
    DoorTest::SetUp();
    records::callerInfo.userName = "John Smith";
    records::callerInfo.location = "Utrecht";
    records::callerInfo.node = 3;
    records::callerInfo.security = 100;
    records::sessionInfo.baudRate = 38400;
  }
  void PutString(std::size_t offset, std::string_view s) {
    // A string is stored as a length byte followed by its characters, with no terminator. "14:05"
    // at 660 puts 5 there and the text in 661 to 665, right up to the next field at 666.
    records::sessionInfo.exitInfoImage[offset] = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) records::sessionInfo.exitInfoImage[offset + 1 + i] = static_cast<uint8_t>(s[i]);
  }
  void PutNumber(std::size_t offset, uint32_t n, int bytes) {
    // Lowest byte first: 1234 is 0x04D2, so four bytes at 697 become D2 04 00 00.
    for (int i = 0; i < bytes; ++i) records::sessionInfo.exitInfoImage[offset + i] = static_cast<uint8_t>(n >> (8 * i));
  }
  void LoadExitInfo() {
    // Without this flag pages 2 to 7 stay empty, whatever the image holds.
    records::sessionInfo.exitInfoLoaded = true;
    PutString(644, "030-1234567");
    PutString(660, "14:05");
    PutString(666, "01-06-97");
    PutString(1128, "03-15-93");
    PutString(628, "030-7654321");
    PutNumber(697, 1234, 4);
    PutString(1137, "12-31-60");
    PutNumber(709, 2048, 4);
    PutNumber(701, 12, 4);
    PutNumber(713, 4096, 4);
    PutNumber(705, 34, 4);
    // Four flag bytes, for groups A to D. The lowest bit is drawn leftmost: 0x01 shows as X-------
    // and 0x80 as -------X.
    records::sessionInfo.exitInfoImage[677] = 0x01;
    records::sessionInfo.exitInfoImage[678] = 0x80;
    records::sessionInfo.exitInfoImage[679] = 0xFF;
    records::sessionInfo.exitInfoImage[680] = 0x00;
    PutString(6, "Ann Other");
    PutNumber(2, 98765, 4);
    PutNumber(689, 42, 2);
    PutNumber(681, 500, 4);
    PutNumber(693, 77, 4);
    PutString(507, "Johnny");
    records::sessionInfo.exitInfoImage[1156] = 2;
    PutNumber(726, 5, 2);
    PutString(543, "Comment line");
  }
  // Row 1 or 2 of the status area.
  std::string Area(int row) { return ScreenRow(23 + row); }
  std::string At(int column, int row, std::size_t length) {
    // Columns count from 1, substr from 0. The row is taken at full width, so padding can be
    // compared, while Area() gives it without trailing blanks.
    return screen.RowText(23 + row).substr(column - 1, length);
  }
};

TEST_F(StatusLineTest, PageOneShowsTheCaller) {
  const struct {
    bool ansi, avatar;
    std::string at42;
  } cases[] = {
      {true, false, "(ANSI)    "}, {true, true, "(ANSI)(AVT)"}, {false, true, "(AVT)     "},
      {false, false, "          "},
  };
  // The order of the cases is part of the test: (AVT) is drawn after the longer (ANSI)(AVT), so
  // its trailing blanks prove that the old text was wiped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at42);
    records::callerInfo.ansi = c.ansi;
    records::callerInfo.avatar = c.avatar;
    DrawStatusLine(door);
    // The text is 34 characters long and 35 blanks fill it up to column 69, just before the node
    // at column 70.
    EXPECT_EQ(At(1, 1, 69), "John Smith of Utrecht at 38400 BPS" + std::string(35, ' '));
    EXPECT_EQ(At(70, 1, 11), "(Node 3)   ");
    EXPECT_EQ(At(1, 2, 13), "Security: 100");
    EXPECT_EQ(At(42, 2, c.at42.size()), c.at42);
    EXPECT_EQ(At(70, 2, 11), "(F9)=Help  ");
  }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(screen.At(column, 24).attr, 0x70);
    EXPECT_EQ(screen.At(column, 25).attr, 0x70);
  }
}

TEST_F(StatusLineTest, ExtraPagesFromExitInfo) {
  // The day before the caller's birthday of 12-31-60, so page 2 must say 36 and not 37.
  clock.year = 1997;
  clock.month = 12;
  clock.day = 30;
  clock.Set(9, 7, 0);
  LoadExitInfo();
  records::callerInfo.pageReason = "Help me";
  const struct {
    uint8_t page;
    int column, row;
    std::string text;
  } cases[] = {
      {2, 1, 1, "Voice#: 030-1234567"},
      {2, 26, 1, "Last call: 14:05 on 01-06-97"},
      {2, 59, 1, "First call: 03-15-93"},
      {2, 1, 2, "Data #: 030-7654321"},
      {2, 23, 2, "Times called: 1234"},
      {2, 48, 2, "Age: 36"},
      {2, 60, 2, "Birthdate: 12-31-60"},
      {3, 1, 1, "Uploads: 2048k (12)"},
      {3, 25, 1, "Downloads: 4096k (34)"},
      {3, 1, 2, "Flags: (A):X-------  (B):-------X  (C):XXXXXXXX  (D):--------"},
      {4, 1, 1, "Last caller: Ann Other    Total system calls: 98765"},
      {4, 68, 1, "(Time 09:07)"},
      {5, 1, 1, "Msgs posted   : 42"},
      {5, 1, 2, "Credit        : 500"},
      {5, 28, 1, "Highread : 77"},
      {5, 28, 2, "Handle   : Johnny"},
      {5, 52, 1, "Language nr : 2"},
      {5, 70, 1, "Group 5"},
      {6, 1, 1, "Comment line"},
      {6, 1, 2, "Chat (John Smith): Help me"},
      {8, 1, 1, "ALT  : (F1)=Toggle auto-zmodem-receive  (F10)=Toggle chat mode"},
      {8, 1, 2, "SHIFT: (F1)-(F10)=Select special chat mode"},
      {9, 1, 1, "ALT: (H)angup (J)Shell (T)ransfer file (G)et file (V)iew file (S)ecurity"},
      {9, 1, 2, std::string(43, ' ') + "(F8)=More help (F1)-(F7)=Extra Stats"},
  };
  // The screen is not cleared between cases, so each page has to replace the one drawn before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    door.status.statusPage = c.page;
    DrawStatusLine(door);
    EXPECT_EQ(At(c.column, c.row, c.text.size()), c.text);
  }
  door.status.statusPage = 6;
  records::callerInfo.pageReason.clear();
  DrawStatusLine(door);
  // Without a page reason the whole chat line is left out, not just the reason.
  EXPECT_EQ(Area(2), "");
}

TEST_F(StatusLineTest, WithoutExitInfoPagesTwoToSevenAreEmpty) {
  for (uint8_t page = 2; page <= 7; ++page) {
    door.status.statusPage = page;
    DrawStatusLine(door);
    EXPECT_EQ(Area(1), "") << int(page);
    EXPECT_EQ(Area(2), "") << int(page);
    // The bar is painted even when there is no text to put on it.
    EXPECT_EQ(screen.At(1, 24).attr, 0x70);
  }
  door.status.statusPage = 9;
  DrawStatusLine(door);
  // Compared with the same page when the image is loaded, the (S)ecurity key is missing.
  EXPECT_EQ(Area(1), "ALT: (H)angup (J)Shell (T)ransfer file (G)et file (V)iew file");
  door.status.statusPage = 8;
  DrawStatusLine(door);
  EXPECT_NE(Area(1), "");
}

TEST_F(StatusLineTest, BrokenImageStringsStayInsideTheirRow) {
  LoadExitInfo();
  records::sessionInfo.exitInfoImage[6] = 255;           // a length far past the field
  records::sessionInfo.exitInfoImage[2362] = 200;        // and one past the image
  // The length of 255 at byte 6 covers bytes 7 to 261, all of them now z, so a string that was not
  // cut would run far beyond the 80 columns.
  std::fill(records::sessionInfo.exitInfoImage.begin() + 7, records::sessionInfo.exitInfoImage.begin() + 300, 'z');
  door.status.statusPage = 4;
  screen.GotoXY(5, 10);
  DrawStatusLine(door);
  EXPECT_EQ(Area(1).size(), 80u);
  // Nothing may wrap into the second row, and the check after it shows that the text above did not
  // scroll or get overwritten.
  EXPECT_EQ(Area(2), "");
  EXPECT_EQ(ScreenRow(23), "");
  // The cursor must return to where the caller left it, although the area was drawn elsewhere.
  EXPECT_EQ(screen.CursorX(), 5);
  EXPECT_EQ(screen.CursorY(), 10);
}

TEST_F(StatusLineTest, AgeFromTheBirthDate) {
  const struct {
    const char* birth;
    uint16_t year;
    uint8_t month, day;
    int age;
  } cases[] = {
      {"12-31-60", 1997, 12, 30, 36},   // the day before the birthday
      {"12-31-60", 1997, 12, 31, 37},
      {"06-15-80", 1997, 5, 20, 16},    // a month before
      {"06-15-80", 1997, 7, 1, 17},
      {"03-04-05", 2024, 3, 4, 19},     // born in this century
      {"03-04-24", 2024, 3, 4, 0},
      {"03-04-25", 2024, 3, 4, 99},     // a year after this one's is last century's
      {"12-31-99", 1997, 12, 31, 98},
      {"01-01-99", 2000, 1, 1, 1},
  };
  for (const auto& c : cases) {
    platform::DosDateTime today;
    today.year = c.year;
    today.month = c.month;
    today.day = c.day;
    EXPECT_EQ(console::AgeOn(c.birth, today), c.age) << c.birth << " on " << c.year;
  }
}

TEST_F(StatusLineTest, CursorInTheBottomRowsScrollsTheTextFirst) {
  const struct {
    int row;
    int scrolls;
  } cases[] = {{25, 2}, {24, 1}, {23, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // The previous case left the window ending at row 23; page 10 brings back all 25 rows.
    door.status.statusPage = 10;
    DrawStatusLine(door);                       // the whole screen is the window
    screen.ClearWindow();
    for (int r = 1; r <= 25; ++r) {
      screen.GotoXY(1, r);
      screen.Write("row" + std::to_string(r));
    }
    screen.GotoXY(7, c.row);
    door.status.statusPage = 1;
    DrawStatusLine(door);
    EXPECT_EQ(screen.CursorX(), 7);
    // The cursor's line must stay visible above the area. From row 25 the text moves up by 2, so
    // row 23 then shows row25 and the cursor sits there; from row 23 nothing moves.
    EXPECT_EQ(screen.CursorY(), std::min(c.row, 23));
    EXPECT_EQ(ScreenRow(23), "row" + std::to_string(23 + c.scrolls));
    EXPECT_EQ(screen.WindowBottom(), 23);
  }
}

TEST_F(StatusLineTest, F10RemovesTheAreaAndAltF1ShowsTheZmodemSetting) {
  DrawStatusLine(door);
  screen.GotoXY(4, 23);
  RemoveStatusArea(door);
  EXPECT_EQ(door.status.statusPage, 10);
  EXPECT_EQ(Area(1), "");
  EXPECT_EQ(Area(2), "");
  EXPECT_EQ(screen.WindowBottom(), 25);
  // Removing the area gives the rows back to the window but leaves the cursor on its row.
  EXPECT_EQ(screen.CursorY(), 23);

  // On the last row of the full screen the text scrolls up twice.
  screen.GotoXY(1, 25);
  screen.Write("last");
  RemoveStatusArea(door);
  EXPECT_EQ(ScreenRow(23), "last");
  EXPECT_EQ(screen.CursorY(), 23);
  // Column 5 comes right after the four letters of "last": the scroll changes the cursor's row and
  // not its column.
  EXPECT_EQ(screen.CursorX(), 5);

  ToggleAutoZmodemReceive(door);
  EXPECT_TRUE(door.status.autoZmodemReceive);
  EXPECT_EQ(ScreenRow(25), "Auto Z-Modem receive (in chat) : ON");
  // With no status area the message takes a single row, so the window ends at 24 and not at 23.
  EXPECT_EQ(screen.WindowBottom(), 24);
  ToggleAutoZmodemReceive(door);
  // OFF is longer than ON and the row must match in full, so the text is really redrawn.
  EXPECT_EQ(ScreenRow(25), "Auto Z-Modem receive (in chat) : OFF");
  EXPECT_EQ(screen.CursorX(), 5);
  EXPECT_EQ(screen.CursorY(), 23);
  door.status.statusPage = 1;
  DrawStatusLine(door);
  ToggleAutoZmodemReceive(door);
  // The two-row area is in place here, so the toggle must not widen the window to 24 and let text
  // run into it.
  EXPECT_EQ(screen.WindowBottom(), 23);
}

TEST_F(StatusLineTest, ColoursComeBackAfterTheArea) {
  door.console.currentForeground = 14;
  door.console.currentBackground = 1;
  // Set to differ from the door's colours on purpose. The expected 0x1E is background 1 times 16
  // plus foreground 14, so the colour comes from door.console and not from what the screen had
  // before.
  screen.SetAttribute(0x4F);
  DrawStatusLine(door);
  EXPECT_EQ(screen.Attribute(), 0x1E);
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
}
}  // namespace
