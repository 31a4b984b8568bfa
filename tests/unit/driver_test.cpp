/*
 * Runs whole door sessions against the fake host and checks what start-up and ending leave behind.
 * A test writes drop files to the current directory, may change the screen, carrier or idle hook,
 * and then calls Run(), which returns when the session ends by throwing DoorExit. Afterwards the
 * bytes sent, the local screen, the recorded tones, the global records and the files are examined.
 * Drop files and hooks must be in place before Run(), since the session goes from start to end in
 * that one call.
 */
#include "session/driver.h"

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/options.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/identity.h"
#include "support/fake_host.h"

namespace {

const std::string kEsc = "\x1B";
const std::string kBanner = "A sysop chat door for BBS nodes: page, chat, and leave a note.";

class DriverTest : public DoorTest {
 protected:
  // Whatever waits for the sysop after the start-up (the chat) gets Escape.
  void SetUp() override {
    DoorTest::SetUp();
    idle.onWait = [this] {
      // Typed only when no key is waiting, so one Escape at a time is queued.
      if (keyboard.keys.empty()) keyboard.Type("\x1B");
    };
  }
  // Runs the whole session; it always ends through EndProgram with code 0.
  void Run() {
    try {
      session::RunSession(host, tempDir + "/kalvor", platform::HostOptions{});
      ADD_FAILURE() << "the session returned instead of ending the program";
    } catch (const DoorExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
  }
  static void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The fifth line holds the speed, which the tests vary. The last line, 100, is the caller's
  // security level.
  static void WriteDorinfo(const std::string& speed) {
    WriteBytes("DORINFO1.DEF", "MY BBS\r\nJANE\r\nDOE\r\nCOM1\r\n" + speed +
                                   "\r\n1\r\nJOHN\r\nSMITH\r\nTown\r\n1\r\n100\r\n");
  }
  static void WriteDoorSysScreenLength(int lines) {
    std::string text;
    for (int i = 1; i <= 52; ++i) text += (i == 21 ? std::to_string(lines) : std::string("0")) + "\r\n";
    WriteBytes("DOOR.SYS", text);
  }
};

TEST_F(DriverTest, IdentityTexts) {
  session::BuildIdentityTextsIntoSessionInfo();
  EXPECT_EQ(records::sessionInfo.bannerLine, kBanner);
  // With the 13 characters of the first logo row this makes 75, so the banner line fits into 80
  // columns.
  EXPECT_EQ(records::sessionInfo.bannerLine.size(), 62u);
  EXPECT_EQ(records::sessionInfo.versionText, "v1.00e");
  EXPECT_EQ(records::sessionInfo.programTitle, "KALVOR v1.00e");
  EXPECT_EQ(session::kLogoRows[0].size(), 13u);
  EXPECT_EQ(session::kLogoRows[1].size(), 11u);
  EXPECT_EQ(session::kLogoRows[2].size(), 13u);
  // The bytes are compared unsigned because a plain char may be negative from 80h up. The range
  // B3h to DAh holds the line and box characters.
  for (auto row : session::kLogoRows)
    for (char c : row) EXPECT_TRUE(c == ' ' || (static_cast<uint8_t>(c) >= 0xB3 && static_cast<uint8_t>(c) <= 0xDA));
}

TEST_F(DriverTest, RemoteStartSendsTheBannerAndTheBells) {
  WriteDorinfo("38400 BAUD,N,8,1");
  Run();
  EXPECT_EQ(link.opens, 1);
  // Setting colour 7 or background 0 sends this pair each time, also when the colour does not
  // change.
  std::string grey = kEsc + "[0m" + kEsc + "[0;37;40m";
  std::string expected = grey + grey + grey + grey + "\x0C\x0C" +  // SetForeground 7, SetBackground 0, ClearScreen
                         kEsc + "[1;36;40m" + kEsc + "[0m" + kEsc + "[1;36;44m" + kEsc + "[K" +
                         std::string(session::kLogoRows[0]) + kBanner + kEsc + "[0m" + kEsc + "[1;36;40m" + kEsc +
                         "[2;1H" + kEsc + "[1;33;40m" + std::string(session::kLogoRows[1]) + "\r\n" +
                         std::string(session::kLogoRows[2]) + "v1.00e\r\n" + kEsc + "[0m" + kEsc + "[0;34;40m" +
                         std::string(80, '\xCD') + "\r\n" + "\a\a\a\a\a\a\r\n";
  // Only the start is compared, because the session goes on sending after the banner.
  EXPECT_EQ(link.sent.substr(0, expected.size()), expected);
}

// Keeps the local screen as it is when the chime starts, right after the banner.
class ScreenAtFirstTone : public platform::Speaker {
 public:
  explicit ScreenAtFirstTone(const core::TextScreen& screen) : screen_(screen) {}
  void Tone(unsigned) override {
    // Later tones must not overwrite the copy. It is a full copy, since the session keeps drawing
    // on the screen referred to.
    if (!taken) copy = screen_, taken = true;
  }
  void Off() override {}
  core::TextScreen copy;
  bool taken = false;

 private:
  const core::TextScreen& screen_;
};

TEST_F(DriverTest, BannerOnTheLocalScreen) {
  ScreenAtFirstTone atTone(screen);
  host.speaker = &atTone;
  Run();
  ASSERT_TRUE(atTone.taken);
  const core::TextScreen& s = atTone.copy;
  auto row = [&](int n) {
    std::string text = s.RowText(n);
    // On a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), std::string(session::kLogoRows[0]) + kBanner);
  EXPECT_EQ(s.At(1, 1).attr, 0x1B);
  EXPECT_EQ(s.At(80, 1).attr, 0x1B);  // the blue bar fills the line
  EXPECT_EQ(row(2), session::kLogoRows[1]);
  EXPECT_EQ(s.At(1, 2).attr, 0x0E);
  EXPECT_EQ(row(3), std::string(session::kLogoRows[2]) + "v1.00e");
  EXPECT_EQ(row(4), std::string(80, '\xCD'));
  // Colour 1 on black, the blue of the double line below the banner.
  EXPECT_EQ(s.At(40, 4).attr, 0x01);
  EXPECT_EQ(s.BellCount(), 0u);
}

TEST_F(DriverTest, LocalStartSendsNothingAndChimesTwice) {
  Run();
  EXPECT_EQ(link.opens, 0);
  EXPECT_EQ(link.sent, "");
  EXPECT_FALSE(records::sessionInfo.remote);
  // Two rounds of nine tones, each with an on and an off event.
  ASSERT_EQ(speaker.events.size(), 36u);
  const unsigned onMs[] = {100, 100, 100, 200, 200, 200, 100, 100, 100};
  const unsigned offMs[] = {60, 60, 60, 100, 100, 100, 60, 60, 60};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 9; ++i) {
      // A round takes 18 events: the third tone of the second round is switched on at 18 + 4 = 22
      // and off at 23.
      const auto& on = speaker.events[round * 18 + i * 2];
      const auto& off = speaker.events[round * 18 + i * 2 + 1];
      EXPECT_EQ(on.hertz, 1000u);
      EXPECT_EQ(off.hertz, 0u);
      EXPECT_EQ(off.ms - on.ms, onMs[i]);
      // What follows the ninth tone is the wait between the rounds or the end, so it is not
      // compared with the table.
      if (i < 8) {
        EXPECT_EQ(speaker.events[round * 18 + i * 2 + 2].ms - off.ms, offMs[i]);
      }
    }
  // Between the rounds: the last silence and WaitSeconds(door, 1), 18 ticks.
  uint64_t gap = speaker.events[18].ms - speaker.events[17].ms;
  // A PC tick lasts about 54.9 ms. The first of the 18 may come almost at once, which leaves 17
  // whole ticks, or 934 ms, as the least.
  EXPECT_GE(gap, 60u + 934u);
  EXPECT_LE(gap, 60u + 1010u);
}

TEST_F(DriverTest, ScreenLinesAreClamped) {
  struct Case {
    int dropLength, screenRows, expected;
  };
  // A length of 10 becomes 23, even on a 20-row screen. Larger ones are held to two rows less than
  // the screen, so 80 on 50 rows gives 48 and 30 on 20 rows gives 18. On 100 rows the limit is 60,
  // not 98.
  const Case cases[] = {{10, 25, 23}, {24, 25, 23}, {23, 25, 23}, {80, 50, 48}, {80, 100, 60}, {10, 20, 23},
                        {30, 20, 18}};
  for (const auto& c : cases) {
    screen.Resize(80, c.screenRows);
    WriteDoorSysScreenLength(c.dropLength);
    Run();
    EXPECT_EQ(records::callerInfo.screenLines, c.expected) << c.dropLength << " on " << c.screenRows;
  }
}

TEST_F(DriverTest, HomeDirectoryIsTheProgramsDirectory) {
  // The directory keeps its final slash, so a file name can be appended directly. A path without a
  // slash gives an empty string, the current directory.
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/bbs/node1/kalvor", "/opt/bbs/node1/"}, {"/kalvor", "/"}, {"kalvor", ""}};
  for (const auto& [path, home] : cases) {
    // The records are global and outlive the session, so they can be read after the exit is
    // caught.
    try {
      session::RunSession(host, path, platform::HostOptions{});
    } catch (const DoorExit&) {
    }
    EXPECT_EQ(records::sessionInfo.homeDir, home);
    EXPECT_EQ(records::sessionInfo.programPath, path);
  }
}

TEST_F(DriverTest, ExitInfoIsWrittenBackAtTheEnd) {
  WriteDorinfo("0 BAUD,N,8,1");
  // The filler makes a stray change visible: the whole file is compared, and only the bytes set
  // below may differ.
  std::string image(records::kExitInfoSize, '\x5A');
  image[1317] = 0;
  WriteBytes("EXITINFO.BBS", image);
  Run();
  std::string after = files.ReadFileBytes("EXITINFO.BBS").value_or("");
  ASSERT_EQ(after.size(), records::kExitInfoSize);
  std::string expected = image;
  // The level is stored low byte first, so 100 fills the first byte and 0 the second.
  expected[691] = 100;  // the security level of the drop file
  expected[692] = 0;
  expected[2182] = 0;   // no page reason
  EXPECT_EQ(after, expected);
}

// An EXITINFO.BBS that cannot be written back at the end is reported, and
// what stands there is left alone.
TEST_F(DriverTest, AWriteBackThatFailsIsReported) {
  WriteDorinfo("0 BAUD,N,8,1");
  WriteBytes("EXITINFO.BBS", std::string(records::kExitInfoSize, '\x5A'));
  idle.onWait = [this] {
    // At the first wait the file is replaced by a directory of the same name, so the later write
    // has to fail. The check keeps the swap from being repeated.
    if (!std::filesystem::is_directory("EXITINFO.BBS")) {
      std::filesystem::remove("EXITINFO.BBS");
      std::filesystem::create_directory("EXITINFO.BBS");
    }
    if (keyboard.keys.empty()) keyboard.Type("\x1B");
  };
  Run();
  EXPECT_TRUE(std::filesystem::is_empty("EXITINFO.BBS"));
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown |= ScreenRow(row) == "\xFE Unable to write EXITINFO.BBS";
  EXPECT_TRUE(shown);
}

TEST_F(DriverTest, CarrierLostDuringStartUpEndsWithoutWriteBack) {
  WriteDorinfo("2400 BAUD,N,8,1");
  std::string image(records::kExitInfoSize, '\x11');
  WriteBytes("EXITINFO.BBS", image);
  link.carrier = false;
  Run();
  // A write-back would have put the drop file's level, 100, into the image, so equal bytes prove
  // that none took place.
  EXPECT_EQ(files.ReadFileBytes("EXITINFO.BBS").value_or(""), image);
  EXPECT_EQ(link.sent, "");
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown |= ScreenRow(row) == "Carrier lost, returning to board...";
  EXPECT_TRUE(shown);
}

// A caller who hangs up in the middle of a long chime tone ends the door
// then, not at the end of the tone.
TEST_F(DriverTest, CarrierLostDuringAChimeToneEndsTheDoorAtOnce) {
  WriteDorinfo("2400 BAUD,N,8,1");
  uint64_t dropAt = 0;
  // Gives the milliseconds left until the line drops, 50 right after the moment is chosen, and no
  // deadline before that or once it has passed.
  idle.inputWithin = [&] { return dropAt > clock.ms ? static_cast<int>(dropAt - clock.ms) : platform::Idle::kNoDeadline; };
  idle.onWait = [&] {
    // Three tones make six events, so the seventh is the start of the fourth tone. The drop comes
    // 50 ms into its 200.
    if (dropAt == 0 && speaker.events.size() == 7) dropAt = clock.ms + 50;  // the first 200 ms tone
    if (dropAt != 0 && clock.ms >= dropAt) link.carrier = false;
  };
  Run();
  ASSERT_NE(dropAt, 0u);
  ASSERT_FALSE(speaker.events.empty());
  // Played to its end, the tone would be switched off 150 ms after the drop.
  EXPECT_LE(speaker.events.back().ms, dropAt + 1);  // silent at the end, when the line went
  bool shown = false;
  for (int row = 1; row <= 25; ++row) shown |= ScreenRow(row) == "Carrier lost, returning to board...";
  EXPECT_TRUE(shown);
}

}  // namespace
