/*
 * Checks what LogEvent writes to the activity log: the line forms of the four styles, the making
 * of the file name, and where a line goes when the file cannot be written. The fixture fixes the
 * clock and the node, so whole files can be compared byte for byte. The tests set the global
 * configuration, log through the shared door, and then read the file back or look at the name kept
 * in door.log.file.path.
 */
#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "console/output/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "support/fake_host.h"

namespace {

class ActivityLogTest : public DoorTest {
 protected:
  // Tuesday 7 January 1997, 14:05:09, node 3.
  void SetUp() override {
    DoorTest::SetUp();
    clock.year = 1997;
    clock.month = 1;
    clock.day = 7;
    clock.dayOfWeek = 2;
    clock.Set(14, 5, 9, 50);
    records::callerInfo.node = 3;
  }
  // Binary mode keeps the \r\n line ends. A file that cannot be opened gives an empty string, just
  // as an empty file does.
  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Sets only the configuration; the prepared name in door.log.file.path follows at the next
  // LogEvent.
  void Log(uint8_t style, const std::string& path = "ACT.LOG") {
    records::chatConfig.logPath = path;
    records::chatConfig.logStyle = style;
  }
};

TEST_F(ActivityLogTest, LineStyles) {
  struct Case {
    uint8_t style, level;
    std::string text, line;
  };
  // Level 1 is a fatal error, which styles 2 to 4 spell out and style 1 marks with "!". In style 2
  // the separator text, with a blank on either side, is filled up to 50 columns with stars: "abc"
  // takes 5 and leaves 45, so 22 go before it and 23 after. At 48 characters no star is left, and
  // 49 runs one column over.
  const std::vector<Case> cases = {
      // The worked example: the sysop shells out.
      {1, 6, "SysOp shelled to DOS", "# 14:05:09  SysOp shelled to DOS"},
      {2, 6, "SysOp shelled to DOS", "07-Jan-97 14:05  SysOp shelled to DOS"},
      {3, 6, "SysOp shelled to DOS", "> 07-Jan 14:05:09 KV03 SysOp shelled to DOS"},
      {4, 6, "SysOp shelled to DOS", "> 14:05:09  SysOp shelled to DOS"},
      // Marks of style 1 by level.
      {1, 1, "a", "! 14:05:09  a"},
      {1, 2, "a", "? 14:05:09  a"},
      {1, 3, "a", "$ 14:05:09  a"},
      {1, 4, "a", "+ 14:05:09  a"},
      {1, 5, "a", "- 14:05:09  a"},
      {1, 7, "a", "  14:05:09  a"},
      // Day separators: style 1 after an empty line, style 2 centred in stars.
      {1, 0, "Start", "\r\n----------  Tue 7 Jan 97, Start"},
      {2, 0, "ab", "07-Jan-97 14:05  " + std::string(23, '*') + " ab " + std::string(23, '*')},
      {2, 0, "abc", "07-Jan-97 14:05  " + std::string(22, '*') + " abc " + std::string(23, '*')},
      {2, 0, std::string(48, 'x'), "07-Jan-97 14:05   " + std::string(48, 'x') + " "},
      {2, 0, std::string(49, 'x'), "07-Jan-97 14:05   " + std::string(49, 'x') + " "},
      // Fatal errors.
      {2, 1, "boom", "07-Jan-97 14:05  FATAL ERROR : boom"},
      {3, 1, "boom", "> 07-Jan 14:05:09 KV03 FATAL ERROR : boom"},
      {4, 1, "boom", "> 14:05:09  FATAL ERROR : boom"},
      {3, 0, "day", "> 07-Jan 14:05:09 KV03 day"},
  };
  for (const Case& c : cases) {
    // LogEvent appends, so a file left by the case before would spoil the comparison.
    std::remove("ACT.LOG");
    Log(c.style);
    LogEvent(door, c.level, c.text);
    // int() prints the number; a uint8_t would come out as a character.
    EXPECT_EQ(Contents("ACT.LOG"), c.line + "\r\n") << "style " << int(c.style) << " level " << int(c.level);
  }
}

TEST_F(ActivityLogTest, StyleThreeCarriesTheNodeInTwoDigits) {
  records::callerInfo.node = 7;
  Log(3);
  LogEvent(door, 6, "x");
  EXPECT_EQ(Contents("ACT.LOG"), "> 07-Jan 14:05:09 KV07 x\r\n");
}

TEST_F(ActivityLogTest, LinesAreAppended) {
  Log(4);
  LogEvent(door, 3, "one");
  clock.Set(14, 6, 0);
  LogEvent(door, 3, "two");
  EXPECT_EQ(Contents("ACT.LOG"), "> 14:05:09  one\r\n> 14:06:00  two\r\n");
}

// Bytes below 0x20 and the byte 0x7F become a caret and the byte with bit 0x40 flipped: 0x1B gives
// "[", 0x07 gives "G", 0x7F gives "?". 0x9B stays as it is.
TEST_F(ActivityLogTest, ControlCharactersAreWrittenAsCarets) {
  Log(4);
  LogEvent(door, 3, "Sysop paged : \x1b]0;owned\x07 \x01\x1f\x7f\x9b ok");
  EXPECT_EQ(Contents("ACT.LOG"), "> 14:05:09  Sysop paged : ^[]0;owned^G ^A^_^?\x9b ok\r\n");
}

TEST_F(ActivityLogTest, NamePreparation) {
  struct Case {
    std::string path;
    uint16_t node;
    std::string prepared;
  };
  // Each %N becomes the node number. LOG%N turns into LOG3 and, having no extension, then into
  // LOG3.3, while the short names LOGS and LOG stay bare.
  const std::vector<Case> cases = {
      {"C:\\LOGS\\CHAT", 2, "C:\\LOGS\\CHAT.2"},
      {"CHAT%N.LOG", 12, "CHAT12.LOG"},
      {"LOG%N", 3, "LOG3.3"},
      {"LOGS", 5, "LOGS"},
      {"LOG", 5, "LOG"},
      {"KALVOR.LOG", 5, "KALVOR.LOG"},
      {"A%NB%N.LOG", 4, "A4B4.LOG"},
      {"D.IR\\ACTIVITY", 9, "D.IR\\ACTIVITY.9"},
  };
  for (const Case& c : cases) {
    records::callerInfo.node = c.node;
    records::chatConfig.logPath = c.path;
    records::chatConfig.logStyle = 9;  // no line is written, the name is still prepared
    LogEvent(door, 3, "x");
    EXPECT_EQ(door.log.file.path, c.prepared) << c.path;
    // Later calls keep the name, even with a dot in a directory part; the
    // configuration keeps the name as configured.
    LogEvent(door, 3, "x");
    EXPECT_EQ(door.log.file.path, c.prepared) << c.path;
    EXPECT_EQ(records::chatConfig.logPath, c.path);
  }
}

TEST_F(ActivityLogTest, NothingIsWrittenWithoutPathOrStyle) {
  Log(1, "");
  LogEvent(door, 3, "x");
  for (uint8_t style : {0, 5, 255}) {
    Log(style, "NONE.LOG");
    LogEvent(door, 3, "x");
  }
  EXPECT_FALSE(files.FileExists("NONE.LOG"));
  // The directory is still empty, so no fall-back log was made either.
  EXPECT_TRUE(files.SearchDirectory(".", "*").empty());
}

TEST_F(ActivityLogTest, UncreatableFileFallsBackForGood) {
  // NODIR does not exist, so the file cannot be created. The first failure puts KVERROR.LOG in
  // place of the prepared name, and the second line goes straight there.
  Log(4, "NODIR\\ACT.LOG");
  LogEvent(door, 3, "first");
  EXPECT_EQ(door.log.file.path, "KVERROR.LOG");
  LogEvent(door, 3, "second");
  EXPECT_EQ(Contents("KVERROR.LOG"), "> 14:05:09  first\r\n> 14:05:09  second\r\n");
}

TEST_F(ActivityLogTest, ExistingUnwritableFileLosesTheLine) {
  // Unlike a file that cannot be created, one that exists but refuses writing keeps its name and
  // gets no fall-back. Root is not held by the permission bits, so the case cannot be set up for
  // it.
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  Log(4);
  std::ofstream("ACT.LOG") << "old\r\n";
  chmod("ACT.LOG", 0444);
  LogEvent(door, 3, "lost");
  EXPECT_EQ(door.log.file.path, "ACT.LOG");
  EXPECT_FALSE(files.FileExists("KVERROR.LOG"));
  EXPECT_EQ(Contents("ACT.LOG"), "old\r\n");
}

// A link in place of the log is refused and not followed: the fall-back
// log takes the line and says why.
TEST_F(ActivityLogTest, ALinkInPlaceOfTheLogIsRefusedWithALine) {
  Log(4);
  std::ofstream("RUN.SH") << "#!/bin/sh\n";
  ASSERT_EQ(symlink("RUN.SH", "ACT.LOG"), 0);
  LogEvent(door, 3, "first");
  LogEvent(door, 3, "second");
  // Had the link been followed, the lines would stand in its target.
  EXPECT_EQ(Contents("RUN.SH"), "#!/bin/sh\n");
  EXPECT_EQ(door.log.file.path, "KVERROR.LOG");
  const std::string logged = Contents("KVERROR.LOG");
  // The line that met the refusal opens the fall-back log; for the other two only their presence
  // is checked.
  EXPECT_EQ(logged.find("> 14:05:09  first\r\n"), 0u);
  EXPECT_NE(logged.find("> 14:05:09  Refused to write the activity log " + tempDir +
                        "/ACT.LOG: it is a link or not a regular file\r\n"),
            std::string::npos);
  EXPECT_NE(logged.find("> 14:05:09  second\r\n"), std::string::npos);
}

TEST_F(ActivityLogTest, LongTextIsCutTo255) {
  Log(4);
  LogEvent(door, 3, std::string(300, 'y'));
  // The limit holds for the text alone; the 12 characters of "> 14:05:09  " come on top.
  EXPECT_EQ(Contents("ACT.LOG"), "> 14:05:09  " + std::string(255, 'y') + "\r\n");
}

TEST_F(ActivityLogTest, ReportErrorShowsLocallyAndLogs) {
  GoRemote();
  Log(1);
  SetLocalColour(door, 14, 1);
  ReportError(door, "Configuration not found");
  EXPECT_EQ(ScreenRow(1), "\xFE Configuration not found");
  // Background 1 as set above, but foreground 7 instead of 14: the message brings its own text
  // colour and keeps the background.
  EXPECT_EQ(screen.At(1, 1).attr, 0x17);
  EXPECT_EQ(screen.Attribute() & 0x0F, 7);
  EXPECT_EQ(screen.CursorY(), 2);
  EXPECT_EQ(TakeSent(), "");
  // "?" is the mark of level 2 in the LineStyles table.
  EXPECT_EQ(Contents("ACT.LOG"), "? 14:05:09  Configuration not found\r\n");
}

}  // namespace
