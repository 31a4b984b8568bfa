/*
 * Checks the output layer that writes the same text to the caller and to the local screen. The
 * tests call it with a remote or a local session and an ANSI or a plain caller, then compare the
 * exact bytes on the link with the cells, attribute and cursor of the screen. Colours, paging and
 * the remote-only switch are state of the console object, while the caller's abilities come from
 * the global caller record. That record must therefore be set before the call under test.
 */
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/marked_text.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"

#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/records.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

const std::string kEsc = "\x1B";

class DoorConsoleTest : public DoorTest {};

struct MarkupCase {
  bool ansi;
  std::string text;
  std::string expected;
};

TEST_F(DoorConsoleTest, ConvertMarkupTurnsColourCodesAndBars) {
  // A code is 03h, a hex digit for the foreground and a digit from 0 to 7 for the background. E0
  // is colour 14 on 0, sent as bright 33 on 40, because ANSI numbers the colours differently from
  // the PC. If a digit is wrong, only the 03h goes and the text after it stays. A plain caller's
  // text loses the whole code. The literals are split so that the digits do not become part of the
  // hex escape.
  const MarkupCase cases[] = {
      {true, "\x03" "E0Hi", kEsc + "[1;33;40mHi"},
      {true, "\x03" "a7", kEsc + "[1;32;47m"},          // lower-case digit counts
      {true, "x\x03" "C9y", "xC9y"},                     // 9 is no background
      {true, "ab\x03" "1", "ab\x03" "1"},                // too short: stays
      {true, "\x03" "G1\x03" "11", "G1" + kEsc + "[0;34;44m"},
      {false, "\x03" "E0plain", "plain"},
      {false, "one|two", "one\r\ntwo"},
      {true, "||", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    records::callerInfo.ansi = c.ansi;
    EXPECT_EQ(console::ConvertMarkup(c.text), c.expected) << c.text;
  }
}

TEST_F(DoorConsoleTest, ConvertMarkupKeepsTo255Characters) {
  // Each bar grows to CR LF, which would make 253 + 4 = 257 characters. The cut at 255 leaves the
  // first line break whole and drops the second.
  std::string text(253, 'x');
  text += "||";
  std::string converted = console::ConvertMarkup(text);
  EXPECT_EQ(converted.size(), 255u);
  EXPECT_EQ(converted.substr(253), "\r\n");
}

TEST_F(DoorConsoleTest, ColourChangesReachAnAnsiCallerAndTheLocalScreen) {
  GoRemote();
  // A dark foreground or a change of background sends a reset first, a bright foreground does not.
  // PC colour 3, cyan, becomes ANSI 36, and 11 is the same with the bright flag.
  SetForeground(door, 3);
  EXPECT_EQ(TakeSent(), kEsc + "[0m" + kEsc + "[0;36;40m");
  EXPECT_EQ(screen.Attribute(), 0x03);
  SetForeground(door, 11);
  EXPECT_EQ(TakeSent(), kEsc + "[1;36;40m");
  SetBackground(door, 1);
  EXPECT_EQ(TakeSent(), kEsc + "[0m" + kEsc + "[1;36;44m");
  EXPECT_EQ(screen.Attribute(), 0x1B);
  // Foregrounds end at 15 and backgrounds at 7. Larger values are ignored, so nothing is sent and
  // the current colours stay.
  SetForeground(door, 16);
  SetBackground(door, 8);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(screen.Attribute(), 0x1B);
  EXPECT_EQ(door.console.currentForeground, 11);
  EXPECT_EQ(door.console.currentBackground, 1);
  EXPECT_FALSE(door.console.remoteOnly);
  // The escape sequences must not show up as text on the local screen.
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(DoorConsoleTest, LocalColourChangesKeepTheOtherBits) {
  GoRemote();
  // A background change replaces bits 4 to 6 only: 8Fh with colour 2 becomes AFh. A foreground
  // change keeps those three bits and clears the rest before it sets the colour, so FFh with
  // colour 3 becomes 73h.
  const struct {
    uint8_t before;
    bool foreground;   // else background
    uint8_t colour;
    uint8_t after;
  } cases[] = {
      {0x8F, false, 2, 0xAF},   // blink and bright stay
      {0x70, false, 0, 0x00},
      {0xFF, true, 3, 0x73},    // the blink bit is cleared
      {0x8F, true, 12, 0x0C},
  };
  for (const auto& c : cases) {
    screen.SetAttribute(c.before);
    if (c.foreground)
      SetForeground(door, c.colour);
    else
      SetBackground(door, c.colour);
    EXPECT_EQ(screen.Attribute(), c.after) << int{c.before} << (c.foreground ? " fg " : " bg ") << int{c.colour};
  }
}

TEST_F(DoorConsoleTest, PlainCallerGetsNoColoursButFormFeeds) {
  GoRemote();
  records::callerInfo.ansi = false;
  PutText(door, "abc");
  SetForeground(door, 14);
  SetBackground(door, 2);
  EXPECT_EQ(screen.Attribute(), 0x07);
  ClearScreen(door);
  ClearToLineEnd(door);
  // The two form feeds are all that the four calls after the text send.
  EXPECT_EQ(TakeSent(), "abc\x0C\x0C");
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(DoorConsoleTest, LocalSessionSendsNothingButColoursTheScreen) {
  PutLine(door, "hello");
  SetForeground(door, 14);
  MoveCursor(door, 5, 4);
  ClearScreen(door);
  EXPECT_EQ(link.sent, "");
  // Clearing the screen also brings back attribute 07h, so the yellow set before is gone until it
  // is set again.
  EXPECT_EQ(screen.Attribute(), 0x07);
  SetForeground(door, 14);
  EXPECT_EQ(screen.Attribute(), 0x0E);
}

TEST_F(DoorConsoleTest, RemoteOnlyTextSkipsTheLocalScreen) {
  GoRemote();
  {
    // The scope lasts until the object is destroyed at the closing brace.
    const console::RemoteOnly callerOnly(door);
    PutText(door, "\a\a");
    {
      // A scope inside another leaves the outer one in force.
      const console::RemoteOnly inner(door);
      PutText(door, "qu");
    }
    PutText(door, "iet");
  }
  PutText(door, "seen");
  EXPECT_EQ(TakeSent(), "\a\aquietseen");
  EXPECT_EQ(ScreenRow(1), "seen");
  // The bells were for the caller only and must not ring on the local side.
  EXPECT_EQ(screen.BellCount(), 0u);
}

struct MoveCase {
  int fromColumn, fromRow, toColumn, toRow;
  std::string sent;
};

TEST_F(DoorConsoleTest, MoveCursorImitatedForPlainCallers) {
  GoRemote();
  records::callerInfo.ansi = false;
  // Without ANSI the cursor moves by line feeds, spaces and backspaces. From column 3, row 2 to
  // column 10, row 5 it takes three line feeds, which keep the column, and 10 - 3 = 7 spaces.
  const MoveCase cases[] = {
      {3, 2, 10, 5, "\n\n\n       "},
      {8, 4, 5, 4, "\x08\x08\x08"},
      {8, 4, 8, 2, ""},  // rows above cannot be reached
      {8, 4, 6, 1, "\x08\x08"},
  };
  for (const auto& c : cases) {
    screen.GotoXY(c.fromColumn, c.fromRow);
    MoveCursor(door, static_cast<uint8_t>(c.toColumn), static_cast<uint8_t>(c.toRow));
    EXPECT_EQ(TakeSent(), c.sent);
    EXPECT_EQ(screen.CursorX(), c.toColumn);
    // A move upwards changes the column only, and the local cursor stays on its row as the
    // caller's does.
    EXPECT_EQ(screen.CursorY(), c.toRow < c.fromRow ? c.fromRow : c.toRow);
  }
}

TEST_F(DoorConsoleTest, MoveCursorSendsAnsiPositionToTheCaller) {
  GoRemote();
  MoveCursor(door, 10, 5);
  // ANSI wants the row first, while MoveCursor takes the column first.
  EXPECT_EQ(TakeSent(), kEsc + "[5;10H");
  EXPECT_EQ(screen.CursorX(), 10);
  EXPECT_EQ(screen.CursorY(), 5);
  ClearToLineEnd(door);
  EXPECT_EQ(TakeSent(), kEsc + "[K");
}

TEST_F(DoorConsoleTest, NoticeLineOnTheChatScreenUsesTheCallersLastLine) {
  GoRemote();
  door.console.chatScreenActive = true;
  records::callerInfo.screenLines = 23;
  NoticeLine(door, 2);
  std::string sent = TakeSent();
  // Moves to row 23, the caller's screen length, and colours the rest of that line as a blue bar.
  // The end goes back to yellow on black.
  std::string start = kEsc + "[23;1H" + kEsc + "[0m" + kEsc + "[0;37;44m" + kEsc + "[1;33;44m" + kEsc + "[K";
  std::string end = kEsc + "[0m" + kEsc + "[1;33;40m";
  EXPECT_EQ(sent.substr(0, start.size()), start);
  EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
  EXPECT_EQ(screen.CursorY(), 23);
}

TEST_F(DoorConsoleTest, NoticeLineElsewhereIsLightRed) {
  GoRemote();
  NoticeLine(door, 2);
  std::string start = kEsc + "[0m" + kEsc + "[0;37;40m" + kEsc + "[1;31;40m";
  EXPECT_EQ(TakeSent().substr(0, start.size()), start);
  EXPECT_EQ(screen.Attribute(), 0x0C);
}

TEST_F(DoorConsoleTest, PagerPromptsEveryPageAndHonoursTheAnswer) {
  GoRemote();
  door.console.morePromptText = "More";
  door.console.moreYesKey = 'Y';
  door.console.moreNoKey = 'N';
  // A page of 21 lines with the prompt in colour 14: twenty lines pass without a question and the
  // next one asks.
  StartPaging(door, 21, 14);
  for (int i = 0; i < 20; ++i) PutLine(door, "x");
  EXPECT_EQ(TakeSent().find("More"), std::string::npos);
  link.Type("q\r");  // q is no answer; Enter continues
  PutLine(door, "x");
  std::string sent = TakeSent();
  std::string prompt = "More (Y/n)";
  // The prompt has ten characters, so ten backspaces, ten blanks and ten backspaces wipe it and
  // leave the cursor where it began.
  std::string erase = std::string(10, '\b') + std::string(10, ' ') + std::string(10, '\b');
  EXPECT_NE(sent.find(prompt + erase), std::string::npos) << sent;
  EXPECT_FALSE(door.console.pagerStopped);
  // The count starts again after the answer, so the next page has its full length.
  EXPECT_EQ(door.console.lineCount, 0);
  EXPECT_EQ(door.console.currentForeground, 7);

  for (int i = 0; i < 20; ++i) PutLine(door, "x");
  link.Type("n");  // the caller's answer is upper-cased
  PutLine(door, "x");
  EXPECT_NE(TakeSent().find(prompt), std::string::npos);
  EXPECT_TRUE(door.console.pagerStopped);
  // Ending the paging also clears the stop, which would otherwise carry over into the next
  // listing.
  StopPaging(door);
  EXPECT_FALSE(door.console.paging);
  EXPECT_FALSE(door.console.pagerStopped);
}

TEST_F(DoorConsoleTest, PagerWithoutPromptTextWaitsForEnter) {
  GoRemote();
  StartPaging(door, 1, 14);
  // With no answer keys set, y and n are passed over and only Enter ends the wait.
  keyboard.Type("yn\r");
  PutLine(door, "x");
  // Both key places in the prompt are NUL characters, so the string needs its length of 6; as a
  // plain literal it would end at the first NUL.
  EXPECT_EQ(TakeSent(), "x\r\n" + kEsc + "[1;33;40m" + kEsc + "[0m" + kEsc + "[1;33;40m" +
                            std::string(" (\0/\0)", 6) + std::string(6, '\b') + std::string(6, ' ') +
                            std::string(6, '\b') + kEsc + "[0m" + kEsc + "[0;37;40m" + kEsc + "[0m" +
                            kEsc + "[0;37;40m");
  EXPECT_TRUE(keyboard.keys.empty());
}

TEST_F(DoorConsoleTest, ANewSessionStartsWithAnEmptyCallerAndConsole) {
  records::callerInfo.userName = "Someone";
  records::callerInfo.ansi = false;
  records::callerInfo.screenLines = 50;
  records::ResetRecords();
  EXPECT_EQ(records::callerInfo.userName, "");
  EXPECT_TRUE(records::callerInfo.ansi);
  EXPECT_EQ(records::callerInfo.screenLines, 23);
  // A second console on the same host starts from its own defaults, whatever the fixture's console
  // has been set to.
  console::DoorConsole fresh(host);
  EXPECT_FALSE(fresh.console.remoteOnly);
  EXPECT_EQ(fresh.console.currentForeground, 7);
}

TEST_F(DoorConsoleTest, LocalHelpersDrawOnlyLocally) {
  GoRemote();
  SetLocalColour(door, 14, 1);
  LocalWriteLine(door, "sysop");
  LocalWrite(door, "only");
  EXPECT_EQ(link.sent, "");
  EXPECT_EQ(ScreenRow(1), "sysop");
  EXPECT_EQ(ScreenRow(2), "only");
  EXPECT_EQ(screen.At(1, 2).attr, 0x1E);
  // 1Fh keeps its low four bits, Fh, and 0Fh its low three, 7, which gives 7Fh.
  SetLocalColour(door, 0x1F, 0x0F);  // out-of-range bits are dropped, never blink
  EXPECT_EQ(screen.Attribute(), 0x7F);
}

TEST_F(DoorConsoleTest, ScreenSizeComesFromTheLocalWindow) {
  screen.Resize(132, 50);
  TakeScreenSize(door);
  EXPECT_EQ(door.console.screenColumns, 132);
  EXPECT_EQ(door.console.screenRows, 50);
}

}  // namespace
