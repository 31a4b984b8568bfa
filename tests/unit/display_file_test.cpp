/*
 * Checks how a display file is picked, sent to the caller and drawn on the local screen, and how
 * the sysop's view command uses it. Real files are written to the current directory, keys are
 * queued on the caller's link or the local keyboard, and the tests then compare the bytes sent
 * with the rows drawn. The idle hook runs while the code waits for input, so it is the place where
 * a test supplies a key at a given moment. It must be set before the call that waits.
 */
#include "console/keys/input.h"
#include "console/keys/key_waits.h"
#include "console/output/door_console.h"
#include "console/text/display_file.h"
#include "console/text/status_line.h"
#include "external/view_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class DisplayFileTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    StartInput(door);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR, LF and Ctrl-Z as given on platforms that would translate them in text
    // mode.
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

TEST_F(DisplayFileTest, ChoosesTheVariantForTheCallersTerminal) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    bool ansi;
    uint16_t lines;
    std::string name;
    std::string shown;   // "" when nothing is shown
  } cases[] = {
      {"own screen length first", {"MENU.A50", "MENU.A43", "MENU.ANS", "MENU.ASC"}, true, 50, "MENU", "MENU.A50"},
      {"then shorter ones", {"MENU.A43", "MENU.ANS"}, true, 50, "MENU", "MENU.A43"},
      {"no longer ones", {"MENU.A51", "MENU.ANS"}, true, 50, "MENU", "MENU.ANS"},
      {"23 lines try .ANS only", {"MENU.A23", "MENU.A24", "MENU.ANS"}, true, 23, "MENU", "MENU.ANS"},
      {"24 lines", {"MENU.A24", "MENU.ANS"}, true, 24, "MENU", "MENU.A24"},
      {"ANSI caller falls back to .ASC", {"MENU.ASC"}, true, 25, "MENU", "MENU.ASC"},
      {"plain caller", {"MENU.ANS", "MENU.ASC", "MENU.A25"}, false, 25, "MENU", "MENU.ASC"},
      {"plain caller, no .ASC", {"MENU.ANS"}, false, 25, "MENU", ""},
      {"the extension given is replaced", {"MENU.ANS", "MENU.TXT"}, true, 25, "MENU.TXT", "MENU.ANS"},
      {"any letter case", {"menu.ans"}, true, 25, "Menu", "menu.ans"},
      {"a dot before the last four stays", {"NEWS.TODAY.ANS"}, true, 25, "NEWS.TODAY", "NEWS.TODAY.ANS"},
      {"nothing there", {}, true, 25, "MENU", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The index of the case names its directory, so files left by earlier cases cannot be picked
    // up.
    std::string dir = "case" + std::to_string(&c - cases);
    std::filesystem::create_directory(dir);
    // Each file contains its own name, so the bytes sent tell which variant was chosen.
    for (const std::string& f : c.files) Write(dir + "/" + f, f);
    records::callerInfo.ansi = c.ansi;
    records::callerInfo.screenLines = c.lines;
    // Throws away what went out before, so the comparison below sees this case alone.
    TakeSent();
    EXPECT_EQ(ShowDisplayFile(door, dir + "/" + c.name, "", ""), !c.shown.empty());
    EXPECT_EQ(TakeSent(), c.shown);
    EXPECT_FALSE(door.console.remoteOnly);
  }
}

TEST_F(DisplayFileTest, SendsTheFileAsItIsAndDrawsItLocally) {
  // An escape sequence that the 80-byte blocks cut in two.
  std::string art = std::string(78, '-') + "\r\n" + "\x1B[1;33;44mYes\x1B[0m\x1A";
  Write("ART.ANS", art);
  keyboard.Type("qq");   // typed before the display: thrown away
  EXPECT_TRUE(ShowDisplayFile(door, "ART", "", ""));
  // The last byte of the art is the Ctrl-Z, which ends the file and is not sent.
  EXPECT_EQ(TakeSent(), art.substr(0, art.size() - 1));
  EXPECT_EQ(ScreenRow(2), "Yes");
  // Bright (8) plus yellow (6) gives foreground 14, and blue background is 1, hence 1Eh. The final
  // reset then brings back 07h.
  EXPECT_EQ(screen.At(1, 2).attr, 0x1E);
  EXPECT_EQ(screen.Attribute(), 0x07);
  EXPECT_TRUE(keyboard.keys.empty());
}

// What follows a Ctrl-Z (a SAUCE record, whose 01h bytes would wait for
// Enter) is neither sent nor drawn, also when it is far into the file.
TEST_F(DisplayFileTest, TheFileEndsAtCtrlZ) {
  // The literal is split after 1Ah because the C of COMNT would otherwise be read as another hex
  // digit.
  const std::string record = std::string("\x1A" "COMNT") + std::string(64, ' ') + "SAUCE00\x01\x01" + std::string(40, 'S');
  // 70,005 bytes, more than a 16-bit count can hold.
  const std::string longArt = std::string(70000, 'x') + "\r\nEnd";
  int waits = 0;
  // Counts the waits that a 01h byte would cause and answers them with Enter, so a wrongly
  // processed record fails the test below instead of hanging it.
  idle.onWait = [&] {
    ++waits;
    link.Type("\r");
  };
  for (const std::string& art : {std::string("\x1B[1;31mRed\x1B[0m"), longArt}) {
    Write("SAUCE.ANS", art + record);
    TakeSent();
    EXPECT_TRUE(ShowDisplayFile(door, "SAUCE", "", ""));
    const std::string sent = TakeSent();
    EXPECT_EQ(sent.size(), art.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole 70,000-character text.
    EXPECT_TRUE(sent == art);
    EXPECT_EQ(waits, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenRow(row).find("SAUCE"), std::string::npos);
  }
  EXPECT_EQ(ScreenRow(25), "End");
}

TEST_F(DisplayFileTest, StopAndPauseKeys) {
  // Ctrl-A in the first block waits for Enter; the key typed with it is
  // seen after the block.
  std::string first = "\x01" + std::string(79, 'a');
  // With the first block this makes 240 bytes in three blocks. The Ctrl-A is obeyed but not sent,
  // so a stop after the first block leaves 79 bytes sent and a full run 79 + 160.
  std::string rest = std::string(80, 'b') + std::string(80, 'c');
  Write("LONG.ASC", first + rest);
  records::callerInfo.ansi = false;
  const struct {
    const char* what;
    std::string stop, pause;
    std::string typed;
    std::size_t sentBytes;
    uint8_t stoppedBy;
  } cases[] = {
      {"stop key from the caller, any case", "SQ", "P", "\rq", 79, 'Q'},
      {"pause key, then any key resumes", "S", "P", "\rpx", 79 + 160, 0},
      {"empty stop set runs to the end", "", "P", "\rs", 79 + 160, 0},
      {"other keys are passed over", "S", "", "\rz", 79 + 160, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool typed = false;
    // The keys are typed at the first wait only, which is the one for the Ctrl-A. In the pause
    // case Enter ends that wait, p pauses after the block and x resumes.
    idle.onWait = [&] {
      if (!typed) link.Type(c.typed);
      typed = true;
    };
    uint8_t stoppedBy = 0;
    TakeSent();
    EXPECT_TRUE(ShowDisplayFile(door, "LONG", c.stop, c.pause, &stoppedBy));
    EXPECT_EQ(TakeSent().size(), c.sentBytes);
    EXPECT_EQ(stoppedBy, c.stoppedBy);
    // A key that the display did not take must not reach the next case.
    link.incoming.clear();
  }
}

TEST_F(DisplayFileTest, WaitForKeyInTakesKeysFromBothSidesInUpperCase) {
  link.Type("a");
  keyboard.Type("b");
  std::size_t waitsBefore = 0;
  // The a and b queued above are not in the set and are passed over. The y comes at the fourth
  // wait and matches the Y of the set.
  idle.onWait = [&] {
    if (++waitsBefore == 4) link.Type("y");
  };
  EXPECT_EQ(WaitForKeyIn(door, "XY"), 'Y');
  EXPECT_TRUE(link.incoming.empty());
  keyboard.Type("\r");
  EXPECT_EQ(WaitForKeyIn(door, "\r"), 13);
}

// Adds the status line to the display tests' setup and answers the closing wait with the caller's
// Enter.
class ViewFileTest : public DisplayFileTest {
 protected:
  void SetUp() override {
    DisplayFileTest::SetUp();
    DrawStatusLine(door);
    // The caller's Enter for the wait at the end.
    idle.onWait = [&] {
      // Adds Enter only when nothing is queued, so the keys do not pile up over repeated waits.
      if (link.incoming.empty()) link.Type("\r");
    };
  }
};

TEST_F(ViewFileTest, ShowsTheFileTheSysopNames) {
  Write("NEWS.ANS", "\x1B[2JHello caller");
  // The name is in lower case and has no extension, yet it must find NEWS.ANS.
  keyboard.Type("news\r");
  screen.GotoXY(3, 4);
  external::ViewFile(door);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find("The SysOp wants to show you something, please hold on..."), std::string::npos);
  EXPECT_NE(sent.find("\x1B[2JHello caller"), std::string::npos);
  // The question for the file name is the sysop's alone and must not reach the caller.
  EXPECT_EQ(sent.find("File to show"), std::string::npos);
  EXPECT_EQ(ScreenRow(1), "Hello caller");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_NE(ScreenRow(25).find("(F9)=Help"), std::string::npos);   // status line drawn again
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_FALSE(door.console.remoteOnly);
}

TEST_F(ViewFileTest, FallsBackToTheAscVariantOrReportsTheMissingFile) {
  Write("INFO.ASC", "plain text");
  // The extension typed is replaced: with no INFO.ANS there, INFO.ASC is shown.
  keyboard.Type("info.ans\r");
  external::ViewFile(door);
  EXPECT_NE(TakeSent().find("plain text"), std::string::npos);

  keyboard.Type("GONE\r");
  external::ViewFile(door);
  bool reported = false;
  // The message may stand on any row above the status area. It names the .ASC variant although
  // none was typed.
  for (int row = 1; row <= 23; ++row) reported |= ScreenRow(row).starts_with("Error: GONE.ASC not found");
  EXPECT_TRUE(reported);
  EXPECT_EQ(TakeSent().find("Error"), std::string::npos);
}

TEST_F(ViewFileTest, SStopsAfterTheCurrentBlock) {
  // Ctrl-A and the 79 a's fill the first 80-byte block, so a single b in the output would mean
  // that a second block was sent.
  Write("BIG.ASC", "\x01" + std::string(79, 'a') + std::string(400, 'b'));
  records::callerInfo.ansi = false;
  keyboard.Type("BIG\r");
  bool typed = false;
  idle.onWait = [&] {
    if (!typed) link.Type("\rs\r");   // Enter for the Ctrl-A, s, Enter at the end
    typed = true;
  };
  external::ViewFile(door);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find(std::string(79, 'a')), std::string::npos);
  EXPECT_EQ(sent.find('b'), std::string::npos);
}

TEST_F(ViewFileTest, EmptyNameShowsNothing) {
  keyboard.Type("\r");
  external::ViewFile(door);
  // The question stood on the status line's row, which must be drawn again even when no file is
  // shown.
  EXPECT_EQ(ScreenRow(25).find("File to show"), std::string::npos);
  EXPECT_NE(ScreenRow(25).find("(F9)=Help"), std::string::npos);
}
}  // namespace
