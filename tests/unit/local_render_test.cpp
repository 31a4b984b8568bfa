/*
 * Drives the local renderer at two levels. The first tests feed a bare LocalRenderer and compare
 * what its RecordingRenderSink collected, the bytes sent and the actions, along with the
 * TextScreen it drew on. ConsoleRenderTest then goes through LocalRender and the door's own
 * console, with fake line, speaker and idle in place of real ones. A renderer keeps its state
 * between calls, so a code may begin in one text and end in the next, and several tests depend on
 * that.
 */
#include "console/output/door_console.h"
#include "console/output/local_render.h"
#include "console/output/output.h"
#include "console/text/console_render.h"
#include "console/text/pager.h"

#include <random>
#include <string>
#include <vector>

#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"
#include "support/recording_render_sink.h"
#include "support/render_cases.h"

namespace {
std::string TrimmedRow(const core::TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Makes one string of the list, so that a mismatch shows both sequences whole; an empty list gives
// "".
std::string Joined(const std::vector<std::string>& actions) {
  std::string text;
  for (const std::string& a : actions) text += (text.empty() ? "" : ", ") + a;
  return text;
}

// Plays the steps in order on one renderer and one screen. sentChecked and actionsChecked mark how
// far earlier steps have looked, so a kSent or kActions step sees only what came since the last
// one of its kind, while the row, cursor and attribute steps look at the screen as it stands.
void RunCase(const RenderCase& c) {
  core::TextScreen screen(80, 25);
  screen.SetWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
  RecordingRenderSink sink(screen);
  sink.userName = c.userName;
  console::LocalRenderer renderer;
  std::size_t sentChecked = 0, actionsChecked = 0;
  for (const RenderStep& step : c.steps) {
    SCOPED_TRACE(step.where);
    switch (step.kind) {
      case RenderStep::kInput: renderer.Render(step.text, sink); break;
      case RenderStep::kSent:
        EXPECT_EQ(sink.sent.substr(sentChecked), step.text);
        sentChecked = sink.sent.size();
        break;
      case RenderStep::kActions:
        EXPECT_EQ(Joined({sink.actions.begin() + static_cast<long>(actionsChecked), sink.actions.end()}),
                  Joined(step.actions));
        actionsChecked = sink.actions.size();
        break;
      case RenderStep::kRow: EXPECT_EQ(TrimmedRow(screen, step.first), step.text); break;
      case RenderStep::kCursor:
        EXPECT_EQ(screen.CursorX(), step.first);
        EXPECT_EQ(screen.CursorY(), step.second);
        break;
      case RenderStep::kAttribute: EXPECT_EQ(int{screen.Attribute()}, step.first); break;
    }
  }
  // An action that no step expected fails the case here, even when it came after the last kActions
  // step.
  EXPECT_EQ(Joined({sink.actions.begin() + static_cast<long>(actionsChecked), sink.actions.end()}), "")
      << "actions left unchecked";
}

TEST(LocalRenderCases, EveryCaseOfTheFixtures) {
  for (const RenderCase& c : ReadRenderCases(std::string(KALVOR_FIXTURES) + "/render")) {
    SCOPED_TRACE(c.where + " " + c.name);
    RunCase(c);
  }
}

TEST(LocalRenderTest, MacroExpansionIsBounded) {
  // A caller name that holds its own code must not expand for ever.
  console::MacroValues values{"\x13" "2\x13" "2", "Ann Lee", "2.1", "Banner"};
  // The literals are split after \x13 because a hex escape would take the following digit as part
  // of itself.
  EXPECT_LE(ExpandMacros("<\x13" "2>", values).size(), 255u);
  values.userName = "Mary";
  EXPECT_EQ(ExpandMacros("\x13" "3 \x13" "1", values), "Mary Ann Lee");
  // 254 dots and the four letters of Mary would make 258, so the result is cut at 255.
  EXPECT_EQ(ExpandMacros(std::string(254, '.') + "\x13" "2", values).size(), 255u);
}

TEST(LocalRenderTest, HostileInputKeepsTheCursorInsideTheWindow) {
  core::TextScreen screen(80, 25);
  screen.SetWindow(5, 3, 70, 20);
  RecordingRenderSink sink(screen);
  console::LocalRenderer renderer;
  // Cursor positions count from 1 within the window, here 66 columns by 18 rows. A failed ASSERT
  // leaves only this lambda, not the test.
  auto expectCursorInsideWindow = [&] {
    ASSERT_GE(screen.CursorX(), 1);
    ASSERT_LE(screen.CursorX(), screen.WindowWidth());
    ASSERT_GE(screen.CursorY(), 1);
    ASSERT_LE(screen.CursorY(), screen.WindowHeight());
  };

  renderer.Render("top\x1B[9999L\x1B[9999M\x1B[9999;9999H\x1B[65535A\x1B[65535C", sink);
  expectCursorInsideWindow();
  EXPECT_EQ(screen.CursorX(), screen.WindowWidth());
  // RowText and At count in screen coordinates, so row 3 is the window's top row; the line inserts
  // and deletes have removed "top" from it.
  EXPECT_EQ(TrimmedRow(screen, 3), "");

  // An unclosed quote swallows everything up to the next ESC.
  renderer.Render("\x1B[\"" + std::string(1000, 'q') + "\r\n", sink);
  expectCursorInsideWindow();
  renderer.Render("\x1B[0mX", sink);
  // The swallowed text moved nothing: X lands where the cursor was left, at window column 66 of
  // row 1, which is screen column 70, row 3.
  EXPECT_EQ(screen.At(70, 3).ch, 'X');

  renderer.Render(std::string(64 * 1024, 'w'), sink);
  expectCursorInsideWindow();
  // 65536 is 992 rows of 66 and 64 over, so the check takes row 19, the one above the window's
  // last row. Columns 71 to 80 lie outside the window and must stay blank.
  EXPECT_EQ(screen.RowText(19).substr(4, 66), std::string(66, 'w'));
  EXPECT_EQ(screen.RowText(19).substr(70), std::string(10, ' '));

  // The fixed seed makes a failing run repeatable. Screen and renderer are kept across the rounds,
  // so a code cut off at the end of one noise string goes on in the next.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 400; ++round) {
    std::string noise(1 + round % 97, '\0');
    for (char& c : noise) c = static_cast<char>(byte(random));
    renderer.Render(noise, sink);
    expectCursorInsideWindow();
  }
}

// Text fed in pieces of any size, down to single bytes, sends, draws and
// does the same as the whole text fed at once.
TEST(LocalRenderTest, TextInPiecesActsAsTheWholeText) {
  const std::string alphabet = std::string("\x1B[;0123456789m\"'=?ABCDHfJKLMsu@@ \r\n\x01\x06\x07\x08\x09\x0B\x13\x1A") +
                               "123VCxyz\x0C\xC4\xDB";
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    std::string text(1 + random() % 300, ' ');
    // Two characters in three come from the alphabet of control and code characters, so that real
    // sequences form often; the rest are plain letters.
    for (char& c : text) c = random() % 3 ? alphabet[random() % alphabet.size()] : static_cast<char>('a' + random() % 26);
    core::TextScreen wholeScreen(80, 25), pieceScreen(80, 25);
    wholeScreen.SetWindow(3, 2, 70, 20);
    pieceScreen.SetWindow(3, 2, 70, 20);
    RecordingRenderSink whole(wholeScreen), pieces(pieceScreen);
    console::LocalRenderer wholeRenderer, pieceRenderer;
    wholeRenderer.Render(text, whole);
    for (std::size_t at = 0; at < text.size();) {
      // Odd rounds feed single bytes, even ones 1 to 90 at a time. substr shortens a piece that
      // runs past the end, and the loop then stops.
      const std::size_t n = round % 2 ? 1 : 1 + random() % 90;
      pieceRenderer.Render(std::string_view(text).substr(at, n), pieces);
      at += n;
    }
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(pieces.sent, whole.sent);
    EXPECT_EQ(Joined(pieces.actions), Joined(whole.actions));
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(pieceScreen.At(column, row), wholeScreen.At(column, row)) << column << "," << row;
    EXPECT_EQ(pieceScreen.CursorX(), wholeScreen.CursorX());
    EXPECT_EQ(pieceScreen.CursorY(), wholeScreen.CursorY());
    EXPECT_EQ(pieceScreen.Attribute(), wholeScreen.Attribute());
  }
}

// The door console's sink: the caller's line, the local screen, the
// speaker, the keyboard and the pager of the door.
class ConsoleRenderTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    records::callerInfo.userName = "John Smith";
    records::sessionInfo.sysopName = "Ann Lee";
  }
  // As the door's callers do: the bytes go to the caller only, the local
  // screen is drawn by the renderer.
  void Render(std::string_view text) {
    // The guard needs its name: an unnamed temporary would be destroyed before LocalRender runs.
    const console::RemoteOnly callerOnly(door);
    LocalRender(door, text);
  }
  unsigned Tones() const {
    unsigned n = 0;
    for (const auto& e : speaker.events) n += e.hertz == 500;
    return n;
  }
};

// The first text stops inside an escape sequence and the second completes it. 1;31 is bright red,
// attribute 0x0C, on the b. The macro codes reach the caller already expanded, 3 as the first name
// and 1 as the sysop's name, while the color sequence is passed on as it came.
TEST_F(ConsoleRenderTest, SendsToTheCallerAndDrawsLocallyAcrossTexts) {
  Render("a\x1B[");
  Render("1;31mb<\x13" "3|\x13" "1>");
  EXPECT_EQ(ScreenRow(1), "ab<John|Ann Lee>");
  EXPECT_EQ(screen.At(2, 1).attr, 0x0C);
  EXPECT_EQ(TakeSent(), "a\x1B[1;31mb<John|Ann Lee>");
}

TEST_F(ConsoleRenderTest, ToneOfCtrlGAndCodeG) {
  Render("\a");
  EXPECT_EQ(TakeSent(), "\a");     // a raw BEL goes to the caller too
  ASSERT_EQ(speaker.events.size(), 3u);
  EXPECT_EQ(speaker.events[0].hertz, 0u);
  EXPECT_EQ(speaker.events[1].hertz, 500u);
  EXPECT_EQ(speaker.events[2].hertz, 0u);
  EXPECT_GE(speaker.events[2].ms - speaker.events[1].ms, 980u);
  Render("@@G");
  EXPECT_EQ(TakeSent(), "");       // the code sounds locally only
  // One 500 Hz event from the BEL and one from @@G; the events of 0 Hz around them are not
  // counted.
  EXPECT_EQ(Tones(), 2u);
  EXPECT_EQ(ScreenRow(1), "");
}

// The x typed ahead is taken from the line without ending the wait or being echoed. Enter arrives
// only at the third idle wait, and then b is drawn.
TEST_F(ConsoleRenderTest, CtrlAWaitsForEnterFromEitherSide) {
  link.Type("x");
  idle.onWait = [&] {
    if (idle.waits == 3) link.Type("\r");
  };
  Render("a\x01" "b");
  EXPECT_EQ(ScreenRow(1), "ab");
  EXPECT_TRUE(link.incoming.empty());
  EXPECT_EQ(TakeSent(), "ab");
}

TEST_F(ConsoleRenderTest, PassedOnLineEndsCountForThePager) {
  StartPaging(door, 100, 14);
  Render("a\r\nb\r\n@@Mc");   // the CR of the code is no passed-on line end
  EXPECT_EQ(door.console.lineCount, 2);
  // The caller gets "@@Mc" as a CR and then "@@c": three CRs go out, but only two lines are
  // counted.
  EXPECT_EQ(TakeSent(), "a\r\nb\r\n\r@@c");
}
}  // namespace
