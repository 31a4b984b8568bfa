#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/time/clock_real.h"
#include "platform/speaker/speaker_bell.h"
#include "platform/speaker/speaker_log.h"

namespace {

// Each line must hold exactly two numbers, milliseconds and hertz. A bad line is marked as a
// failure but reading goes on, and a file that cannot be opened gives an empty list.
std::vector<std::pair<unsigned long, unsigned>> ReadLog(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<unsigned long, unsigned>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    unsigned long ms;
    unsigned hertz;
    std::string extra;
    EXPECT_TRUE(fields >> ms >> hertz) << line;
    EXPECT_FALSE(fields >> extra) << line;
    lines.emplace_back(ms, hertz);
  }
  return lines;
}

// The log is read while the door runs: each line is there when the call
// returns.
TEST(SpeakerLogTest, OneLinePerToneChangeWrittenAtOnce) {
  char pattern[] = "/tmp/kalvor-speaker-XXXXXX";
  // mkstemp creates the file and writes its real name over the X's, so pattern must be a writable
  // array and is the path from here on.
  int fd = mkstemp(pattern);
  close(fd);
  platform::MadeSpeaker made = MakeLogSpeaker(pattern, platform::DoorTime(0, 1));
  ASSERT_TRUE(made) << made.error();
  const std::unique_ptr<platform::Speaker> speaker = std::move(made).value();
  speaker->Off();  // silent already: nothing
  speaker->Tone(440);
  EXPECT_EQ(ReadLog(pattern).size(), 1u);
  speaker->Tone(440);  // a new note at the same pitch
  speaker->Tone(880);
  speaker->Off();
  speaker->Off();
  speaker->Tone(0);  // the same as Off
  speaker->Tone(262);
  speaker->Tone(0);
  auto lines = ReadLog(pattern);
  std::vector<unsigned> hertz;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    hertz.push_back(lines[i].second);
    if (i > 0) {
      // Not strictly greater, as several calls can fall within the same millisecond.
      EXPECT_GE(lines[i].first, lines[i - 1].first);
    }
  }
  // Nine calls leave six lines: the first Off, the second Off and the Tone(0) after it find
  // silence already and write nothing, while the repeated 440 counts as a new note.
  EXPECT_EQ(hertz, (std::vector<unsigned>{440, 440, 880, 0, 262, 0}));
  EXPECT_LT(lines.front().first, 1000u);  // milliseconds since the speaker was made
  unlink(pattern);

  const platform::MadeSpeaker unwritable = MakeLogSpeaker("/nonexistent/dir/tones.log", platform::DoorTime(0, 1));
  ASSERT_FALSE(unwritable);
  EXPECT_NE(unwritable.error().find("/nonexistent/dir/tones.log"), std::string::npos);
}

// The times are the door's: on a clock ten times as fast, 30 real
// milliseconds are at least 300.
TEST(SpeakerLogTest, TimesAreOfTheDoorsClock) {
  char pattern[] = "/tmp/kalvor-speaker-XXXXXX";
  close(mkstemp(pattern));
  platform::MadeSpeaker made = MakeLogSpeaker(pattern, platform::DoorTime(0, 10));
  ASSERT_TRUE(made) << made.error();
  const std::unique_ptr<platform::Speaker> speaker = std::move(made).value();
  speaker->Tone(440);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  speaker->Off();
  auto lines = ReadLog(pattern);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GE(lines[1].first - lines[0].first, 300u);
  unlink(pattern);
}

TEST(SpeakerLogTest, BellRingsAtEachToneStart) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto bell = platform::MakeBellSpeaker(fds[1]);
  bell->Tone(440);
  bell->Off();
  bell->Tone(523);
  bell->Tone(0);
  // With the writing end closed, read returns 0 if no bell was written; otherwise it would wait
  // forever.
  close(fds[1]);
  char buffer[16];
  EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "\a\a");
  close(fds[0]);
}

}  // namespace
