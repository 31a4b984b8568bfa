/*
 * Checks how a greeting line is drawn from the text file that stands beside the program file. A
 * test writes that file, then ChooseAt sets the fake clock, restores the start greeting and runs
 * the choice. The draw depends on the clock alone, so Draw can repeat it afterwards and tell which
 * line to expect. A file that offers no line leaves the start greeting in the records.
 */
#include <fstream>
#include <map>

#include "machine/random.h"
#include "machine/random_seed.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/configuration.h"
#include "support/fake_host.h"

namespace {

// The literal is split because a hex escape takes as many hex digits as follow: unsplit, the 3
// would become part of \x13.
constexpr const char* kStartGreeting = "Hi \x13" "3!";

class GreetingTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.programPath = tempDir + "/kalvor";
    records::greetingLine = kStartGreeting;
  }
  // The name differs in case from the "kalvor" in programPath, so the lookup has to ignore case.
  void WriteGreetings(const std::string& text) { std::ofstream(tempDir + "/KALVOR.hlo", std::ios::binary) << text; }
  // The line the draw gives at this clock time, computed as the door draws.
  uint16_t Draw(uint16_t count) { return RandomFromClock(clock).Below(count); }
  std::string ChooseAt(int step) {
    // Spreads one number over the clock fields, each kept in range by its modulus: step 707 sets
    // 0, 7, 47 and 7.
    clock.Set(step / 6000 % 24, step / 100 % 60, step % 60, step % 100);
    // Without this reset, a line left by the previous call could pass for a fresh choice.
    records::greetingLine = kStartGreeting;
    session::ChooseGreetingLineIntoRecords(door);
    return records::greetingLine.str();
  }
};

TEST_F(GreetingTest, ThreeLinesEachChosen) {
  WriteGreetings("Hello there!\r\nWelcome back, \x13" "3.\r\nGood to see you\r\n");
  const std::vector<std::string> lines = {"Hello there!", "Welcome back, \x13" "3.", "Good to see you"};
  std::map<std::string, int> chosen;
  for (int step = 0; step < 300; ++step) {
    std::string line = ChooseAt(step * 7);
    // Draw reads the clock that ChooseAt has just set, so it must come second.
    EXPECT_EQ(line, lines[Draw(3)]);
    ++chosen[line];
  }
  ASSERT_EQ(chosen.size(), 3u);
  // An even draw gives about 100 of the 300 to each line; 60 leaves room for chance.
  for (const auto& [line, times] : chosen) EXPECT_GT(times, 60) << line;
}

TEST_F(GreetingTest, BlankLinesCountInTheSkipButNotInTheCount) {
  // A, an empty line, B: two lines counted, so B is never chosen.
  WriteGreetings("A\r\n\r\nB\r\n");
  std::map<std::string, int> chosen;
  for (int step = 0; step < 100; ++step) {
    std::string line = ChooseAt(step * 13);
    // A draw of 1 skips only A and lands on the empty line, which then replaces the start
    // greeting.
    EXPECT_EQ(line, Draw(2) == 0 ? "A" : "");
    ++chosen[line];
  }
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen.count("B"), 0u);
}

TEST_F(GreetingTest, FilesThatLeaveTheStartValue) {
  struct Case {
    std::string name, text;
  };
  const std::vector<Case> cases = {
      {"blank lines only", " \r\n\t\r\n\r\n   \n"},
      {"empty", ""},
      {"Ctrl-Z first", "\x1A" "Hidden\r\n"},
  };
  for (const Case& c : cases) {
    WriteGreetings(c.text);
    EXPECT_EQ(ChooseAt(5), kStartGreeting) << c.name;
  }
  std::remove((tempDir + "/KALVOR.hlo").c_str());
  EXPECT_EQ(ChooseAt(5), kStartGreeting);
}

TEST_F(GreetingTest, LinesAreCutAndCtrlZEndsTheFile) {
  WriteGreetings(std::string(100, 'x') + "\n\x1A" "Never\r\nNever\r\n");
  // Only the line before Ctrl-Z counts, so the draw has one outcome at any clock time; its 100
  // characters are cut to 80.
  EXPECT_EQ(ChooseAt(1), std::string(80, 'x'));
}

TEST_F(GreetingTest, CompanionOfTheProgramFile) {
  // The extension is replaced, not appended: door.exe leads to DOOR.HLO. The second file is there
  // to show up a fixed name.
  records::sessionInfo.programPath = tempDir + "/door.exe";
  std::ofstream(tempDir + "/DOOR.HLO") << "From the companion\r\n";
  WriteGreetings("Not this one\r\n");
  EXPECT_EQ(ChooseAt(1), "From the companion");
}

}  // namespace
