#include "console/local_render.h"

#include <random>
#include <string>
#include <vector>

#include "console/door_console.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class LocalRenderTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    callerInfo.userName = "John Smith";
    sessionInfo.sysopName = "Ann Lee";
    sessionInfo.versionText = "2.1";
    sessionInfo.bannerLine = "Banner";
  }
  // As the door's callers do: the bytes go to the caller only, the local
  // screen is drawn by the renderer.
  void Render(std::string_view text) {
    console.remoteOnly = true;
    LocalRender(text);
    console.remoteOnly = false;
  }
  void ExpectCursorInsideWindow() {
    ASSERT_GE(screen.CursorX(), 1);
    ASSERT_LE(screen.CursorX(), screen.WindowWidth());
    ASSERT_GE(screen.CursorY(), 1);
    ASSERT_LE(screen.CursorY(), screen.WindowHeight());
  }
  unsigned Tones() const {
    unsigned n = 0;
    for (const auto& e : speaker.events) n += e.hertz == 500;
    return n;
  }
};

struct ScreenCase {
  const char* what;
  std::string input;
  std::vector<std::string> rows;   // screen rows from row 1, trailing blanks cut
  int cursorX, cursorY;
  std::string sent;
};

const std::string kEsc = "\x1B";

TEST_F(LocalRenderTest, DrawsWhatAnAnsiTerminalShows) {
  const ScreenCase cases[] = {
      {"text and line ends", "ab\r\ncd", {"ab", "cd"}, 3, 2, "ab\r\ncd"},
      {"clear window", "xyz" + kEsc + "[2J", {""}, 1, 1, "xyz" + kEsc + "[2J"},
      {"J other than 2 does nothing", "xyz" + kEsc + "[J", {"xyz"}, 4, 1, "xyz" + kEsc + "[J"},
      {"place cursor", kEsc + "[3;5Hx", {"", "", "    x"}, 6, 3, kEsc + "[3;5Hx"},
      {"f places too, 0 counts as 1", "ab" + kEsc + "[0;0fx", {"xb"}, 2, 1, "ab" + kEsc + "[0;0fx"},
      {"place outside window ignored", "ab" + kEsc + "[30;1Hx", {"abx"}, 4, 1, "ab" + kEsc + "[30;1Hx"},
      {"up stops at top", kEsc + "[3;1H" + kEsc + "[5Ax", {"x"}, 2, 1, kEsc + "[3;1H" + kEsc + "[5Ax"},
      {"down stops at bottom", kEsc + "[99Bx", {}, 2, 25, kEsc + "[99Bx"},
      {"right and left", kEsc + "[5Cx" + kEsc + "[99Dy", {"y    x"}, 2, 1,
       kEsc + "[5Cx" + kEsc + "[99Dy"},
      {"A without a number moves one", kEsc + "[2;1H" + kEsc + "[Ax", {"x"}, 2, 1,
       kEsc + "[2;1H" + kEsc + "[Ax"},
      {"clear to line end", "abcdef" + kEsc + "[1;3H" + kEsc + "[K" + kEsc + "[1K", {"ab"}, 3, 1,
       "abcdef" + kEsc + "[1;3H" + kEsc + "[K" + kEsc + "[1K"},
      {"insert lines", "a\r\nb" + kEsc + "[1;1H" + kEsc + "[2L", {"", "", "a", "b"}, 1, 1,
       "a\r\nb" + kEsc + "[1;1H" + kEsc + "[2L"},
      {"delete lines, 0 deletes none", "a\r\nb\r\nc" + kEsc + "[1;1H" + kEsc + "[M" + kEsc + "[0M",
       {"a", "b", "c"}, 1, 1, "a\r\nb\r\nc" + kEsc + "[1;1H" + kEsc + "[M" + kEsc + "[0M"},
      {"delete one line", "a\r\nb" + kEsc + "[1;1H" + kEsc + "[1M", {"b", ""}, 1, 1,
       "a\r\nb" + kEsc + "[1;1H" + kEsc + "[1M"},
      {"save and restore cursor", kEsc + "[2;4H" + kEsc + "[s" + kEsc + "[1;1Hab" + kEsc + "[ux",
       {"ab", "   x"}, 5, 2, kEsc + "[2;4H" + kEsc + "[s" + kEsc + "[1;1Hab" + kEsc + "[ux"},
      {"ignored finals", kEsc + "[6n" + kEsc + "[R" + kEsc + "[P" + kEsc + "[@" + kEsc + "[3h" +
           kEsc + "[?7l",
       {""}, 1, 1,
       // "@" is held back from the caller even as a final character
       kEsc + "[6n" + kEsc + "[R" + kEsc + "[P" + kEsc + "[" + kEsc + "[3h" + kEsc + "[?7l"},
      {"unknown final is drawn", kEsc + "[5z", {"z"}, 2, 1, kEsc + "[5z"},
      {"ESC without [ then @ is drawn, not sent", kEsc + "@x", {"@x"}, 3, 1, kEsc + "x"},
      {"@ between letters", "a@b", {"a@b"}, 4, 1, "a@b"},
      {"@@ with a non-code letter", "@@X", {"@@X"}, 4, 1, "@@X"},
      {"@@@ shows one @ and the run goes on", "x@@@Ix", {"x@      @@x"}, 12, 1, "x@@@x"},
      {"@@M is a line end, the run ends in @@", "ab@@Mc", {"@@c"}, 4, 1, "ab\r@@c"},
      {"@@F and @@K drop the next character", "a@@FQb@@KQc", {"abc"}, 4, 1, "abc"},
      {"Ctrl-F and Ctrl-K drop the next character", "a\x06Qb\x0BQc", {"abc"}, 4, 1, "abc"},
      {"Ctrl-Z dropped", "a\x1A" "b", {"ab"}, 3, 1, "ab"},
      {"backspace rubs out", "ab\x08", {"a"}, 2, 1, "ab\x08"},
      {"backspace at column 1 does nothing", "\x08x", {"x"}, 2, 1, "\x08x"},
      {"tab to next stop", "ab\tx", {"ab      x"}, 10, 1, "ab\tx"},
      {"tab from a stop moves on", kEsc + "[1;9H\tx", {"                x"}, 18, 1,
       kEsc + "[1;9H\tx"},
      {"no tab right of column 70", kEsc + "[1;71H\tx", {std::string(70, ' ') + "x"}, 72, 1,
       kEsc + "[1;71H\tx"},
      {"first name macro", "<\x13" "3>", {"<John>"}, 7, 1, "<John>"},
      {"macros for names, version, banner", "\x13" "2/\x13" "1/\x13" "V/\x13" "C",
       {"John Smith/Ann Lee/2.1/Banner"}, 30, 1, "John Smith/Ann Lee/2.1/Banner"},
      {"unknown macro stays", "\x13Z", {"\x13Z"}, 3, 1, "\x13Z"},
      {"quoted parameter then more", kEsc + "[\"ab\";1mX", {"X"}, 2, 1, kEsc + "[\"ab\";1mX"},
      {"ESC in a code state, s and u take it along", "\x13" + kEsc + "[sab" + kEsc + "[u2",
       {"John Smith"}, 11, 1, kEsc + "[sab" + kEsc + "[uJohn Smith"},
      {"sequence across a CR", kEsc + "[\rx", {"x"}, 2, 1, kEsc + "[\rx"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLocalRender();
    screen.ClearWindow();
    screen.SetAttribute(0x07);
    TakeSent();
    Render(c.input);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(ScreenRow(static_cast<int>(r) + 1), c.rows[r]) << r + 1;
    EXPECT_EQ(screen.CursorX(), c.cursorX);
    EXPECT_EQ(screen.CursorY(), c.cursorY);
    EXPECT_EQ(TakeSent(), c.sent);
  }
}

TEST_F(LocalRenderTest, AttributesFollowTheParametersOfM) {
  const struct {
    std::string input;
    uint8_t attribute;
  } cases[] = {
      {"\x1B[1;33;44m", 0x1E},
      {"\x1B[1;33;44m\x1B[7m", 0xE1},            // reverse stores the halves swapped
      {"\x1B[1;33;44m\x1B[7m\x1B[0m", 0x07},
      {"\x1B[7m\x1B[31m", 0x40},                  // colours go to the swapped halves
      {"\x1B[7m\x1B[31m\x1B[27m", 0x04},
      {"\x1B[24m", 0x04},
      {"\x1B[4m", 0x01},
      {"\x1B[1;;5m", 0x87},                       // the empty parameter is a 0
      {"\x1B[1;5m\x1B[22;25m", 0x07},
      {"\x1B[1m\x1B[2m", 0x07},
      {"\x1B[30;47m", 0x70},
      {"\x1B[34;41m", 0x41},
      {"\x1B[35;46m", 0x35},
      {"\x1B[32;43m", 0x62},
      {"\x1B[36;45m", 0x53},
      {"\x1B[37;40m", 0x07},
      {"\x1B[1;31m\x1B[33m", 0x0E},               // a colour keeps the bright bit
      {"\x1B[5;44m\x1B[41m", 0xC7},               // and the blink bit
      {"\x1B[38;48;99;1m", 0x0F},                 // parameters without effect
      {"\x1B[0;0;0;0;0;1;31;44;5;7m", 0xC9},     // all ten parameters apply
      {"\x1B[1;1;1;1;1;1;1;1;1;1;0;31m", 0x0C},   // beyond ten the tenth is read again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(1));
    ResetLocalRender();
    screen.SetAttribute(0x07);
    Render(c.input + "x");
    EXPECT_EQ(screen.Attribute(), c.attribute);
    EXPECT_EQ(screen.At(1, 1).attr, c.attribute);
    screen.ClearWindow();
  }
}

TEST_F(LocalRenderTest, StateSurvivesBetweenTexts) {
  Render("a\x1B[");
  Render("1;31mb");
  EXPECT_EQ(ScreenRow(1), "ab");
  EXPECT_EQ(screen.At(2, 1).attr, 0x0C);
  EXPECT_EQ(TakeSent(), "a\x1B[1;31mb");

  Render("@@");
  EXPECT_EQ(Tones(), 0u);
  Render("GX");   // the first character of the next text is a code letter
  EXPECT_EQ(Tones(), 1u);
  EXPECT_EQ(ScreenRow(1), "ab@@X");
  EXPECT_EQ(TakeSent(), "@@X");

  Render("\x13");
  Render("3");
  EXPECT_EQ(ScreenRow(1), "ab@@XJohn");
}

TEST_F(LocalRenderTest, ToneOfCtrlGAndCodeG) {
  Render("\a");
  EXPECT_EQ(TakeSent(), "\a");     // a raw BEL goes to the caller too
  ASSERT_EQ(speaker.events.size(), 3u);
  EXPECT_EQ(speaker.events[0].hertz, 0u);
  EXPECT_EQ(speaker.events[1].hertz, 500u);
  EXPECT_EQ(speaker.events[2].hertz, 0u);
  EXPECT_GE(speaker.events[2].ms - speaker.events[1].ms, 980u);
  Render("@@G");
  EXPECT_EQ(TakeSent(), "");       // the code sounds locally only
  EXPECT_EQ(Tones(), 2u);
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(LocalRenderTest, CtrlAWaitsForEnterFromEitherSide) {
  link.Type("x");
  idle.onWait = [&] {
    if (idle.waits == 3) link.Type("\r");
  };
  Render("a\x01" "b");
  EXPECT_EQ(ScreenRow(1), "ab");
  EXPECT_TRUE(link.incoming.empty());
  EXPECT_EQ(TakeSent(), "ab");
}

TEST_F(LocalRenderTest, MacroExpansionIsBounded) {
  // A caller name that holds its own code must not expand for ever.
  callerInfo.userName = "\x13" "2\x13" "2";
  std::string expanded = ExpandMacros("<\x13" "2>");
  EXPECT_LE(expanded.size(), 255u);
  callerInfo.userName = "Mary";
  EXPECT_EQ(ExpandMacros("\x13" "3 \x13" "1"), "Mary Ann Lee");
  EXPECT_EQ(ExpandMacros(std::string(254, '.') + "\x13" "2").size(), 255u);
}

TEST_F(LocalRenderTest, HostileInputKeepsTheCursorInsideTheWindow) {
  screen.SetWindow(5, 3, 70, 20);
  idle.onWait = [&] { keyboard.Type("\r"); };   // answers every Ctrl-A

  Render("top\x1B[9999L\x1B[9999M\x1B[9999;9999H\x1B[65535A\x1B[65535C");
  ExpectCursorInsideWindow();
  EXPECT_EQ(screen.CursorX(), screen.WindowWidth());
  EXPECT_EQ(ScreenRow(3), "");

  // An unclosed quote swallows everything up to the next ESC.
  Render("\x1B[\"" + std::string(1000, 'q') + "\r\n");
  ExpectCursorInsideWindow();
  Render("\x1B[0mX");
  EXPECT_EQ(screen.At(70, 3).ch, 'X');

  Render(std::string(64 * 1024, 'w'));
  ExpectCursorInsideWindow();
  EXPECT_EQ(screen.RowText(19).substr(4, 66), std::string(66, 'w'));
  EXPECT_EQ(screen.RowText(19).substr(70), std::string(10, ' '));

  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 400; ++round) {
    std::string noise(1 + round % 97, '\0');
    for (char& c : noise) c = static_cast<char>(byte(random));
    Render(noise);
    ExpectCursorInsideWindow();
  }
}
}  // namespace
