/*
 * Puts drop files of several layouts into the test's working directory, has session code read
 * them, and compares the global records the reader fills. The reader gets no file name from a
 * test: it searches under built-in names or under a path set in sessionInfo. Because the records
 * and the files outlive a single read, loops reset callerInfo, and sessionInfo where it matters,
 * and overwrite or remove files between cases. The EXITINFO tests go one step further: they read a
 * binary image, change the records, write it back and compare bytes, so the read has to come
 * before the write.
 */
#include "session/drop_files.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class DropFilesTest : public DoorTest {
 protected:
  // Lines as a BBS writes them: CR LF after each.
  static void WriteLines(const std::string& name, std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    WriteBytes(name, text);
  }
  // Binary mode keeps CR LF and control bytes exactly as given. An existing file of that name is
  // replaced, and the temporary stream closes at the end of the statement, so the bytes are on
  // disk before the reader runs.
  static void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A file that cannot be read comes back as an empty string, so its absence shows up as a failed
  // comparison.
  static std::string ReadBytes(const std::string& name) { return platform::Files().ReadFileBytes(name).value_or(""); }

  // A DOOR.SYS whose lines are all "0" except the ones given.
  static void WriteDoorSys(std::initializer_list<std::pair<int, std::string>> changed,
                           const std::string& name = "DOOR.SYS") {
    // The filler "0" is a valid number, so lines a test doesn't set cannot trip the numeric
    // fields. Callers count lines from 1, so {10, "Name"} lands in lines[9]; a number outside 1 to
    // 52 would write past the vector.
    std::vector<std::string> lines(52, "0");
    for (const auto& [line, text] : changed) lines[line - 1] = text;
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    WriteBytes(name, bytes);
  }

  static std::string ExitInfo() {
    std::string image(records::kExitInfoSize, '\0');
    // Neighbouring bytes differ by 7 modulo 256, so a field read or written at a slightly wrong
    // offset gives a different value. Byte 691, for example, is 691 * 7 + 3 = 4840, which is E8h,
    // and byte 692 is EFh.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
    return image;
  }
};

TEST_F(DropFilesTest, DoorSysFields) {
  // Each value sits on its own line number and differs from the filler, so a reader that is off by
  // one line fails. COM2: has to come out as 1 because the port index counts from zero.
  WriteDoorSys({{1, "COM2:"}, {2, "38400"}, {4, "3"}, {10, "JOHN smith"}, {11, "Springfield, USA"},
                {15, "100"}, {18, "2700"}, {19, "45"}, {20, "GR"}, {21, "40"}, {35, "the SYSOP"}});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.minutesLeft, 45);
  EXPECT_EQ(records::sessionInfo.comPortIndex, 1);
  EXPECT_EQ(records::sessionInfo.baudRate, 38400);
  EXPECT_EQ(records::callerInfo.node, 3);
  EXPECT_EQ(records::callerInfo.userName, "JOHN smith");  // taken as it stands
  EXPECT_EQ(records::callerInfo.location, "Springfield, USA");
  EXPECT_EQ(records::callerInfo.security, 100);
  EXPECT_TRUE(records::callerInfo.ansi);
  EXPECT_EQ(records::callerInfo.screenLines, 40);
  EXPECT_EQ(records::sessionInfo.sysopName, "the SYSOP");
}

TEST_F(DropFilesTest, DoorSysPortAndGraphicsLines) {
  struct Case {
    std::string port;
    uint8_t index;
    std::string graphics;
    bool ansi;
  };
  // The index is the number after COM less one, read up to the first character that is no digit:
  // COM12: gives 11 and COM5:57600 gives 4. COM0: and COMX: both end at 0 instead of wrapping
  // below it. For graphics, NG in either case turns ANSI off, while a lone N, 7E or an empty line
  // leaves it on.
  const Case cases[] = {
      {"COM2:", 1, "ng", false}, {"COM12:", 11, "NG", false}, {"COM0:", 0, "GR", true},
      {"COM3", 2, "7E", true},   {"COMX:", 0, "N", true},     {"COM5:57600", 4, "", true},
  };
  for (const auto& c : cases) {
    // Drops the previous case's caller. The port index in sessionInfo isn't reset, but consecutive
    // cases expect different indexes, so a stale one would still be noticed.
    records::callerInfo = records::CallerInfo{};
    WriteDoorSys({{1, c.port}, {20, c.graphics}});
    session::ReadDropFileIntoRecords(files);
    EXPECT_EQ(records::sessionInfo.comPortIndex, c.index) << c.port;
    EXPECT_EQ(records::callerInfo.ansi, c.ansi) << c.graphics;
  }
}

TEST_F(DropFilesTest, DorinfoFieldsAreProperCased) {
  // First and last names are on separate lines and come out joined by one blank. Proper casing
  // applies to both names and the location but not to the board name, and it lowers every letter
  // inside a word, so mcDONALD ends as Mcdonald. The blank before the 7 must not spoil the node
  // number.
  WriteLines("DORINFO1.DEF", {"MY BBS", "JANE", "DOE", "COM1", "2400 BAUD,N,8,1", " 7", "JOHN", "mcDONALD",
                              "new YORK, ny", "1", "50", "33"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::sessionInfo.bbsName, "MY BBS");
  EXPECT_EQ(records::callerInfo.minutesLeft, 33);
  EXPECT_EQ(records::sessionInfo.sysopName, "Jane Doe");
  EXPECT_EQ(records::sessionInfo.comPortIndex, 0);
  EXPECT_EQ(records::sessionInfo.baudRate, 2400);
  EXPECT_EQ(records::callerInfo.node, 7);
  EXPECT_EQ(records::callerInfo.userName, "John Mcdonald");
  EXPECT_EQ(records::callerInfo.location, "New York, Ny");
  EXPECT_TRUE(records::callerInfo.ansi);
  EXPECT_FALSE(records::callerInfo.avatar);
  EXPECT_EQ(records::callerInfo.security, 50);
}

TEST_F(DropFilesTest, DorinfoSpeedAndGraphicsLines) {
  struct Case {
    std::string speed, graphics;
    uint16_t baud;
    bool ansi, avatar;
  };
  // The speed is the number before the first blank. Text there gives 0, and 115200 doesn't fit in
  // 16 bits, so it is held at 65535 rather than wrapping to 49664. Graphics 0 means neither mode,
  // 1 ANSI alone, 2 and 3 ANSI with AVATAR, and an empty line counts as ANSI.
  const Case cases[] = {
      {"0 BAUD,N,8,1", "0", 0, false, false},
      {"38400 BAUD,N,8,1", "2", 38400, true, true},
      {"38400", "3", 0, true, true},  // no blank: no speed
      {"FAST BAUD", "1", 0, true, false},
      {"115200 BAUD,N,8,1", "", 65535, true, false},
  };
  for (const auto& c : cases) {
    records::callerInfo = records::CallerInfo{};
    WriteLines("DORINFO1.DEF", {"BBS", "A", "B", "COM0", c.speed, "1", "C", "D", "E", c.graphics, "10"});
    session::ReadDropFileIntoRecords(files);
    EXPECT_EQ(records::sessionInfo.comPortIndex, 0);
    EXPECT_EQ(records::sessionInfo.baudRate, c.baud) << c.speed;
    EXPECT_EQ(records::callerInfo.ansi, c.ansi) << c.graphics;
    EXPECT_EQ(records::callerInfo.avatar, c.avatar) << c.graphics;
    // The security level follows the speed and graphics lines, so reading 10 in each case shows
    // that a bad speed or an empty graphics line doesn't empty later reads.
    EXPECT_EQ(records::callerInfo.security, 10);
  }
}

TEST_F(DropFilesTest, AWordWhereANumberBelongsEmptiesEveryLaterRead) {
  // The "x" stands on the node line. Fields before it keep their values, and everything after it
  // reads as empty: the two names leave only their joining blank, the security level becomes 0,
  // and ANSI comes out on although the file says "0", because an empty graphics line means ANSI.
  WriteLines("DORINFO1.DEF", {"BBS", "JANE", "DOE", "COM2", "9600 BAUD", "x", "JOHN", "SMITH", "Town", "0", "50"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::sessionInfo.sysopName, "Jane Doe");
  EXPECT_EQ(records::sessionInfo.comPortIndex, 1);
  EXPECT_EQ(records::sessionInfo.baudRate, 9600);
  EXPECT_EQ(records::callerInfo.node, 0);
  EXPECT_EQ(records::callerInfo.userName, " ");
  EXPECT_EQ(records::callerInfo.location, "");
  EXPECT_TRUE(records::callerInfo.ansi);
  EXPECT_EQ(records::callerInfo.security, 0);
}

TEST_F(DropFilesTest, DoorSysFailureKeepsTheNodeSetBySwitch) {
  records::callerInfo.node = 5;
  WriteDoorSys({{1, "COM1:"}, {2, "14400 bps"}, {4, "word"}, {10, "Name"}, {15, "12abc"}, {21, "30"}});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.node, 5);  // its line was not read, so it cannot fail
  EXPECT_EQ(records::sessionInfo.baudRate, 14400);
  EXPECT_EQ(records::callerInfo.userName, "Name");
  EXPECT_EQ(records::callerInfo.security, 0);
  EXPECT_EQ(records::callerInfo.screenLines, 0);  // read after the failure
  EXPECT_EQ(records::sessionInfo.sysopName, "");
}

TEST_F(DropFilesTest, DoorSysMinutesLeftThatAreNoNumberEmptyNothingElse) {
  WriteDoorSys({{19, "lots"}, {21, "30"}, {35, "Sysop"}});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.minutesLeft, 0);
  EXPECT_EQ(records::callerInfo.screenLines, 30);
  EXPECT_EQ(records::sessionInfo.sysopName, "Sysop");
}

TEST_F(DropFilesTest, NodeFromSwitchWins) {
  // A node that is already nonzero outranks the file, so the 3 on the sixth line is ignored.
  records::callerInfo.node = 5;
  WriteLines("DORINFO1.DEF", {"BBS", "A", "B", "COM1", "0 BAUD", "3"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.node, 5);
}

TEST_F(DropFilesTest, ChoosingTheFile) {
  struct File {
    std::string name;
    // Tells only the test which layout to write. The reader has to work it out from the name it
    // finds.
    bool doorSys;
    std::string user;
  };
  struct Case {
    std::vector<File> files;
    std::string dropFilePath;
    std::string userName;  // empty: nothing read
  };
  // Names match in any case, on disk and in dropFilePath. The configured file wins when it exists,
  // otherwise DOOR.SYS is taken, and a file with neither name is left alone. A backslash in the
  // path separates directories. "Dora " keeps its trailing blank because the last name is empty
  // but the joining blank is still added.
  const Case cases[] = {
      {{{"dorinfo1.def", false, "DORA"}, {"DOOR.SYS", true, "Door"}}, "DORINFO1.DEF", "Dora "},
      {{{"door.sys", true, "Door"}}, "DORINFO1.DEF", "Door"},
      {{{"DORINFO3.DEF", false, "THREE"}, {"DOOR.SYS", true, "Door"}}, "dorinfo3.def", "Three "},
      {{{"NODE/DOOR.SYS", true, "Node"}}, "node\\door.sys", "Node"},  // DOOR.SYS layout by its name
      {{{"OTHER.DEF", false, "OTHER"}}, "DORINFO1.DEF", ""},
  };
  std::filesystem::create_directory("NODE");
  for (const auto& c : cases) {
    for (const auto& file : c.files) {
      if (file.doorSys)
        WriteDoorSys({{10, file.user}}, file.name);
      else
        WriteLines(file.name, {"BBS", "A", "B", "COM1", "0 BAUD", "1", file.user, ""});
    }
    records::callerInfo = records::CallerInfo{};
    records::sessionInfo.dropFilePath = c.dropFilePath;
    session::ReadDropFileIntoRecords(files);
    EXPECT_EQ(records::callerInfo.userName, c.userName) << c.dropFilePath;
    // A file left behind would be found by a later case; the last one expects that nothing is read
    // at all.
    for (const auto& file : c.files) std::filesystem::remove(file.name);
  }
}

// Each variant of DOOR32.SYS that BBS software writes gives the same caller.
TEST_F(DropFilesTest, Door32VariantsReadToTheSameCaller) {
  struct Case {
    std::string fixture;
    int handle;
    uint16_t node;
  };
  // Only the handle and the node may differ between variants: no-socket.sys has to give -1, and
  // short.sys leaves the node at 0.
  const Case cases[] = {
      {"crlf.sys", 5, 3},        {"lf-only.sys", 5, 3},     {"no-socket.sys", -1, 3},
      {"seconds.sys", 5, 3},     {"lower-alias.sys", 5, 3}, {"empty-alias.sys", 5, 3},
      {"extra-lines.sys", 5, 3}, {"short.sys", 5, 0},
  };
  for (const auto& c : cases) {
    records::callerInfo = records::CallerInfo{};
    // Comm type, handle, speed and board name live here, so without this reset a value from the
    // previous fixture could pass for one read from this file.
    records::sessionInfo = records::SessionInfo{};
    std::filesystem::copy_file(std::string(KALVOR_FIXTURES) + "/door32/" + c.fixture, "door32.sys",
                               std::filesystem::copy_options::overwrite_existing);
    session::ReadDropFileIntoRecords(files);
    EXPECT_EQ(records::sessionInfo.commType, 2) << c.fixture;
    EXPECT_EQ(records::sessionInfo.commHandle, c.handle) << c.fixture;
    EXPECT_EQ(records::sessionInfo.baudRate, 38400) << c.fixture;
    EXPECT_EQ(records::sessionInfo.bbsName, "Harbor Lights BBS 2.1") << c.fixture;
    EXPECT_EQ(records::callerInfo.userName, "Night Owl") << c.fixture;
    EXPECT_EQ(records::callerInfo.security, 50) << c.fixture;
    EXPECT_EQ(records::callerInfo.minutesLeft, 45) << c.fixture;
    EXPECT_TRUE(records::callerInfo.ansi) << c.fixture;
    EXPECT_FALSE(records::callerInfo.avatar) << c.fixture;
    EXPECT_EQ(records::callerInfo.node, c.node) << c.fixture;
  }
}

TEST_F(DropFilesTest, Door32CommTypeAndEmulation) {
  struct Case {
    std::string commType, emulation;
    uint16_t baud;
    bool ansi, avatar;
  };
  // The speed counts only with a comm type that is a number other than 0; "0" and "x" both give 0
  // despite the 38400 in the file. Emulation 0 is plain text, 1 and 3 are ANSI alone, and 2 adds
  // AVATAR.
  const Case cases[] = {
      {"0", "1", 0, true, false},  {"1", "0", 38400, false, false}, {"2", "2", 38400, true, true},
      {"2", "3", 38400, true, false}, {"x", "4", 0, true, false},
  };
  for (const auto& c : cases) {
    records::callerInfo = records::CallerInfo{};
    WriteLines("DOOR32.SYS", {c.commType, "0", "38400", "BBS", "1", "Real", "Alias", "10", "5", c.emulation, "2"});
    session::ReadDropFileIntoRecords(files);
    EXPECT_EQ(records::sessionInfo.baudRate, c.baud) << c.commType;
    EXPECT_EQ(records::callerInfo.ansi, c.ansi) << c.emulation;
    EXPECT_EQ(records::callerInfo.avatar, c.avatar) << c.emulation;
  }
  // Comm type 0 from BBS software that writes it for every caller: the
  // sysop's --link names the line.
  records::sessionInfo.linkNamed = true;
  WriteLines("DOOR32.SYS", {"0", "0", "19200", "BBS", "1", "Real", "Alias", "10", "5", "1", "2"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::sessionInfo.baudRate, 19200);
}

TEST_F(DropFilesTest, Door32ComesAfterDorinfoAndDoorSysUnlessNamed) {
  WriteLines("door32.sys", {"2", "5", "38400", "BBS", "1", "Real", "Thirty Two", "10", "5", "1", "2"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.userName, "Thirty Two");
  // The door32.sys from above is still there, so this read has both to choose from and must take
  // DOOR.SYS.
  WriteDoorSys({{10, "Door Sys"}});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.userName, "Door Sys");
  // The new name says nothing about the layout, so only door32Path can lead the reader here, again
  // in a different case. It also has to beat the DOOR.SYS that is still in place.
  std::filesystem::rename("door32.sys", "elsewhere.txt");
  records::sessionInfo.door32Path = "ELSEWHERE.TXT";
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.userName, "Thirty Two");
}

TEST_F(DropFilesTest, ShortOrMissingFile) {
  // No file at all is not an error: the records simply keep their starting values.
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::sessionInfo.baudRate, 0);
  EXPECT_EQ(records::callerInfo.userName, "");
  // Lines past the end read as empty. The sysop's missing last name leaves "Joe ", and the
  // caller's two missing names leave a single blank.
  WriteLines("DORINFO1.DEF", {"BBS", "JOE"});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::sessionInfo.sysopName, "Joe ");
  EXPECT_EQ(records::callerInfo.userName, " ");
  EXPECT_EQ(records::sessionInfo.baudRate, 0);
}

TEST_F(DropFilesTest, LongLinesAreCutToTheirFields) {
  WriteDoorSys({{10, std::string(40, 'n')}, {11, std::string(30, 'l')}});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.userName, std::string(35, 'n'));
  EXPECT_EQ(records::callerInfo.location, std::string(25, 'l'));
  // The names are joined first and cut afterwards: 30 letters, a blank and 30 more make 61
  // characters, of which 35 stay, so four letters of the last name survive.
  WriteLines("DORINFO1.DEF", {"BBS", "S", "O", "COM1", "0 BAUD", "1", std::string(30, 'F'), std::string(30, 'L')});
  session::ReadDropFileIntoRecords(files);
  EXPECT_EQ(records::callerInfo.userName, "F" + std::string(29, 'f') + " L" + std::string(3, 'l'));
}

TEST_F(DropFilesTest, ProperCase) {
  // A letter is raised at the start or after a blank and lowered elsewhere, so the "a" after the
  // digit 1 stays small. The FFh turned into a blank doesn't start a new word: the "b" behind it
  // stays small too. The literal is split there because "\xFFb" would be read as one hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"JOHN SMITH", "John Smith"}, {"mcDONALD", "Mcdonald"}, {"  two  blanks", "  Two  Blanks"},
      {"a\xFF" "b", "A b"},          // FFh comes out as a blank
      {"\x84X 1a", "\x84x 1a"},      // only A-Z and a-z change
      {"", ""},                      {"end ", "End "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(session::ProperCase(in), out) << in;
}

TEST_F(DropFilesTest, ExitInfoIsReadOnlyWhenItHasTheRightSize) {
  std::string image = ExitInfo();
  // Byte 1317 is the chat request flag, 723 and 724 hold the screen lines with the low byte first,
  // and 2182 is the length of the reason that starts at 2183. That length of 70 is more than the
  // reader keeps; it has to stop at 60.
  image[1317] = 1;
  image[723] = 43;
  image[724] = 0;
  image[2182] = 70;
  for (int i = 0; i < 70; ++i) image[2183 + i] = static_cast<char>('A' + i % 26);
  // One byte short of the right size, so the whole file must be ignored and the 30 screen lines
  // set next must survive.
  WriteBytes("EXITINFO.BBS", image.substr(0, records::kExitInfoSize - 1));
  records::callerInfo.screenLines = 30;
  session::ReadExitInfoIntoSessionInfo(files);
  EXPECT_FALSE(records::sessionInfo.exitInfoLoaded);
  EXPECT_EQ(records::callerInfo.screenLines, 30);
  WriteBytes("exitinfo.bbs", image);
  // Leaves only the lower-case file with the full image, so the second read has to find it
  // regardless of case.
  std::filesystem::remove("EXITINFO.BBS");
  session::ReadExitInfoIntoSessionInfo(files);
  EXPECT_TRUE(records::sessionInfo.exitInfoLoaded);
  EXPECT_TRUE(records::callerInfo.wantsChat);
  EXPECT_EQ(records::callerInfo.screenLines, 43);
  EXPECT_EQ(records::callerInfo.pageReason, image.substr(2183, 60));
  EXPECT_EQ(std::string(records::sessionInfo.exitInfoImage.begin(), records::sessionInfo.exitInfoImage.end()), image);
}

TEST_F(DropFilesTest, ExitInfoWithoutChatRequestKeepsTheReason) {
  std::string image = ExitInfo();
  // With the flag off, the stored reason must not be taken. The pattern leaves 173 in the length
  // byte 2182, so a reader that ignored the flag would overwrite the text typed before.
  image[1317] = 0;
  WriteBytes("EXITINFO.BBS", image);
  records::callerInfo.pageReason = "typed before";
  session::ReadExitInfoIntoSessionInfo(files);
  EXPECT_FALSE(records::callerInfo.wantsChat);
  EXPECT_EQ(records::callerInfo.pageReason, "typed before");
}

TEST_F(DropFilesTest, WriteBackChangesOnlyItsFields) {
  std::string image = ExitInfo();
  image[1317] = 0;
  // The counter is a word with the low byte first. Starting at 01FFh forces a carry, so adding 1
  // to the low byte alone would give 0100h and fail.
  image[1303] = '\xFF';
  image[1304] = 0x01;
  WriteBytes("EXITINFO.BBS", image);
  session::ReadExitInfoIntoSessionInfo(files);
  records::callerInfo.wantsChat = true;
  records::callerInfo.security = 0x1234;
  // Without this flag the security word in the file stays as it was, whatever the level in the
  // record.
  records::callerInfo.securityKnown = true;
  records::callerInfo.pageReason = "Need help";
  ASSERT_TRUE(session::WriteExitInfo(files));
  std::string after = ReadBytes("EXITINFO.BBS");
  ASSERT_EQ(after.size(), records::kExitInfoSize);
  // Starting from the image as read makes the final comparison cover every byte, not just the
  // changed fields.
  std::string expected = image;
  expected[1317] = 1;
  expected[691] = 0x34;
  expected[692] = 0x12;
  expected[1303] = 0x00;  // 01FFh + 1
  expected[1304] = 0x02;
  expected[2182] = 9;
  // Only the nine characters are replaced; the old bytes behind them, from 2192 on, have to stay.
  expected.replace(2183, 9, "Need help");
  EXPECT_EQ(after, expected);
}

TEST_F(DropFilesTest, WriteBackWithoutChatKeepsTheCounter) {
  std::string image = ExitInfo();
  image[1317] = 1;
  WriteBytes("EXITINFO.BBS", image);
  session::ReadExitInfoIntoSessionInfo(files);
  // The request goes from on to off: the flag byte must be cleared, but the counter word at 1303
  // must not move.
  records::callerInfo.wantsChat = false;
  ASSERT_TRUE(session::WriteExitInfo(files));
  std::string after = ReadBytes("EXITINFO.BBS");
  EXPECT_EQ(after[1317], 0);
  EXPECT_EQ(after.substr(1303, 2), image.substr(1303, 2));
}

// The security word goes back only when the drop file gave a level: one it
// could not read would demote the caller at the BBS.
TEST_F(DropFilesTest, WriteBackKeepsASecurityLevelTheDropFileDidNotGive) {
  // The pattern's word at 691 is E8h EFh, which differs from the 2Ch 01h that level 300 gives, so
  // kept and written words cannot be confused. In "a word before it" the level itself is a good
  // number, but the failed node line empties it, so it counts as not given.
  const std::string image = ExitInfo();
  const struct {
    const char* name;
    std::string dorinfo;
    std::string security;  // the word written back, low byte first
  } cases[] = {
      {"a level", "BBS\r\nJ\r\nD\r\nCOM1\r\n38400 BAUD,N,8,1\r\n1\r\nA\r\nB\r\nX\r\n1\r\n300\r\n60\r\n",
       std::string("\x2C\x01", 2)},
      {"empty file", "", image.substr(691, 2)},
      {"garbage", "\x01\xFE\x7F garbage without line ends", image.substr(691, 2)},
      {"no number", "BBS\r\nJ\r\nD\r\nCOM1\r\n38400 BAUD,N,8,1\r\n1\r\nA\r\nB\r\nX\r\n1\r\nhigh\r\n",
       image.substr(691, 2)},
      {"a word before it", "BBS\r\nJ\r\nD\r\nCOM1\r\n38400 BAUD,N,8,1\r\nnode\r\nA\r\nB\r\nX\r\n1\r\n300\r\n",
       image.substr(691, 2)},
  };
  for (const auto& c : cases) {
    records::callerInfo = records::CallerInfo{};
    WriteBytes("DORINFO1.DEF", c.dorinfo);
    // Written anew for each case because the previous one may have changed the security word.
    WriteBytes("EXITINFO.BBS", image);
    session::ReadDropFileIntoRecords(files);
    session::ReadExitInfoIntoSessionInfo(files);
    ASSERT_TRUE(session::WriteExitInfo(files));
    EXPECT_EQ(ReadBytes("EXITINFO.BBS").substr(691, 2), c.security) << c.name;
  }
}

TEST_F(DropFilesTest, NoWriteBackWhenNotRead) {
  WriteBytes("EXITINFO.BBS", "short");
  session::ReadExitInfoIntoSessionInfo(files);
  records::callerInfo.wantsChat = true;
  // Having nothing to write back counts as success; the file of the wrong size keeps its contents.
  ASSERT_TRUE(session::WriteExitInfo(files));
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), "short");
}

}  // namespace
