#include <set>
#include <string>
#include <utility>
#include <vector>

#include "paging/page_state.h"
#include "paging/tune_player.h"
#include "support/page_script.h"

namespace {

using Events = std::vector<std::pair<uint64_t, unsigned>>;

class TuneTest : public PageTest {
 protected:
  // Runs a page of the given length to its end.
  void Ring(uint16_t seconds) {
    records::chatConfig.pageSeconds = seconds;
    records::callerInfo.pageReason.clear();
    speaker.events.clear();
    startMs = clock.ms;
    startDay = clock.day;
    Page();
  }
  // The speaker's changes: a silence while silent already is none.
  Events Changes() const {
    Events changes;
    unsigned sounding = 0;
    for (const auto& [ms, hertz] : SpeakerEvents()) {
      if (hertz == 0 && sounding == 0) continue;
      changes.emplace_back(ms, hertz);
      sounding = hertz;
    }
    return changes;
  }
  // Whether the events match the expected ones, each within the clock's
  // grain (a hundredth and a time slice).
  static void ExpectNear(const Events& got, const Events& want) {
    ASSERT_GE(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].second, want[i].second);
      EXPECT_GE(got[i].first + 1, want[i].first);
      EXPECT_LE(got[i].first, want[i].first + 20);
    }
  }
};

// Offers at 0 ms: each TONE at its frequency for its hundredths, in file
// order, comments ignored, and the tune starts over at its end.
TEST_F(TuneTest, TheLinesPlayInFileOrderOverAndOver) {
  WriteFile("kalvor.SNG", "; doorbell\r\nTONE 440 50\r\nrem TONE 1000 100\r\nWAIT 20\r\ntone 880 30\r\n");
  Ring(3);
  ExpectNear(Changes(), {{0, 440}, {500, 0}, {700, 880}, {1000, 0},
                         {1000, 440}, {1500, 0}, {1700, 880}, {2000, 0},
                         {2000, 440}, {2500, 0}, {2700, 880}});
}

// Each line is followed by TONE 1000 10, whose start shows how long the
// first line took.
TEST_F(TuneTest, HowALineIsRead) {
  const struct {
    const char* line;
    Events events;
  } cases[] = {
      {"TONE 440 50", {{0, 440}, {500, 0}, {500, 1000}, {600, 0}}},
      {"Tone 440 50", {{0, 440}, {500, 0}, {500, 1000}, {600, 0}}},
      {"TONE,440 50", {{0, 440}, {500, 0}, {500, 1000}, {600, 0}}},
      {"TONE 440  50", {{0, 440}, {500, 0}, {500, 1000}, {600, 0}}},
      {"TONE 440", {{4400, 1000}, {4500, 0}}},          // f is 0, d is 440
      {"TONE 18 50", {{500, 1000}, {600, 0}}},          // too low: silent
      {"TONE 19 50", {{0, 19}, {500, 0}, {500, 1000}, {600, 0}}},
      {"TONE 40000 50", {{0, 40000}, {500, 0}, {500, 1000}, {600, 0}}},  // unsigned 16 bits
      {"TONE 65536 50", {{500, 1000}, {600, 0}}},                         // past them: 0
      {"TONE 440 abc", {{0, 440}, {0, 0}, {0, 1000}, {100, 0}}},
      {"TONE 440 -5", {{0, 440}, {0, 0}, {0, 1000}, {100, 0}}},
      {"TONE", {{0, 1000}, {100, 0}}},
      {"WAIT 100", {{1000, 1000}, {1100, 0}}},
      {"wait 3", {{30, 1000}, {130, 0}}},
      {"WAIT", {{0, 1000}, {100, 0}}},
      {"REM TONE 1000 100", {{0, 1000}, {100, 0}}},
      {"TONES 440 50", {{0, 1000}, {100, 0}}},            // the fifth character is the separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile("kalvor.SNG", std::string(c.line) + "\r\nTONE 1000 10\r\n");
    Ring(5);
    ExpectNear(Changes(), c.events);
  }
}

TEST_F(TuneTest, TheTuneIsDrawnFromTheNumberedFilesAndTheProgramsOwn) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, unsigned>> files;  // name, its tone
    std::set<unsigned> heard;                             // 0: the beeps
  } cases[] = {
      // n from 0 to 3: 2 has no file and 0 is the default.
      {"KALVOR1 and KALVOR3", {{"KALVOR1.SNG", 501}, {"kalvor3.sng", 503}, {"kalvor.SNG", 500}},
       {500, 501, 503}},
      // 12 is cut to 9; none of 1 to 9 exists.
      {"KALVOR12 alone", {{"KALVOR12.SNG", 512}, {"kalvor.SNG", 500}}, {500}},
      {"a number that is none", {{"KALVORX.SNG", 509}, {"kalvor.SNG", 500}}, {500}},
      {"no tune at all", {}, {0}},
      {"an empty default tune", {{"kalvor.SNG", 0}}, {0}},
      {"KALVOR1 without a default", {{"KALVOR1.SNG", 501}}, {0, 501}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : files.SearchDirectory(tempDir, "*.SNG")) files.DeleteFile(name);
    for (const auto& [name, hertz] : c.files)
      WriteFile(name, hertz ? "TONE " + std::to_string(hertz) + " 5\r\n" : "");
    std::set<unsigned> heard;
    for (int i = 0; i < 40; ++i) {
      SetTime(12, i, i, (i * 37) % 100);
      Ring(0);
      heard.insert(speaker.events.empty() || speaker.events[0].hertz == 1200 ? 0 : speaker.events[0].hertz);
    }
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(TuneTest, WithoutATuneTheBeepPatternRepeats) {
  Ring(2);
  std::vector<unsigned> tones = TonesSounded();
  ASSERT_GE(tones.size(), 12u);
  for (std::size_t i = 0; i < tones.size(); ++i) EXPECT_EQ(tones[i], (std::vector<unsigned>{1200, 800, 1000, 1400}[i % 4]));
  // Each beep lasts two ticks.
  const Events events = Changes();
  for (std::size_t i = 2; i + 1 < events.size() && events[i + 1].second != 0; ++i) {
    EXPECT_GE(events[i + 1].first - events[i].first, 105u) << i;
    EXPECT_LE(events[i + 1].first - events[i].first, 115u) << i;
  }
  EXPECT_GE(idle.waits, static_cast<int>(tones.size()));  // the beeps sleep
}

// Quiet pages still count down and take the sysop's keys.
TEST_F(TuneTest, NoSoundUnderScrollLockNoSoundOrAnotherNodesPage) {
  const struct {
    const char* what;
    bool scrollLock, alwaysSound, noSound, markerThere, tune;
    bool sounds;
  } cases[] = {
      {"a tune", false, false, false, false, true, true},
      {"beeps", false, false, false, false, false, true},
      {"Scroll Lock, tune", true, false, false, false, true, false},
      {"Scroll Lock, beeps", true, false, false, false, false, false},
      {"Scroll Lock with always sound, tune", true, true, false, false, true, true},
      {"Scroll Lock with always sound, beeps", true, true, false, false, false, true},
      {"no sound, tune", false, false, true, false, true, false},
      {"no sound beats always sound, beeps", false, true, true, false, false, false},
      {"another node's page, tune", false, false, false, true, true, false},
      {"another node's page, beeps", false, true, false, true, false, false},
  };
  records::chatConfig.scrollLockIgnored = 1;
  records::chatConfig.useMarkerFile = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("kalvor.SNG");
    otherNode.Release();
    if (c.tune) WriteFile("kalvor.SNG", "TONE 440 20\r\nWAIT 10\r\n");
    if (c.markerThere) OtherNodePaging();
    keyboard.shift.scrollLock = c.scrollLock;
    records::callerInfo.alwaysSound = c.alwaysSound;
    records::callerInfo.noSound = c.noSound;
    link.sent.clear();
    SysopAt(1500, "\x1B");
    Ring(3);
    EXPECT_EQ(!TonesSounded().empty(), c.sounds);
    EXPECT_LT(Elapsed(), 2000u);  // the Esc ended it
    EXPECT_TRUE(Offered());
    EXPECT_GE(std::count(link.sent.begin(), link.sent.end(), '\x08'), 4);  // the spinner turned
    EXPECT_EQ(files.FileExists("KALVOR.USE"), c.markerThere);
  }
}

TEST_F(TuneTest, ScrollLockInTheMiddleSilencesTheFollowingTonesAndKeepsTheTiming) {
  WriteFile("kalvor.SNG", "TONE 500 40\r\nTONE 600 40\r\n");
  records::chatConfig.scrollLockIgnored = 1;
  At(500, [this] { keyboard.shift.scrollLock = true; });
  At(2100, [this] { keyboard.shift.scrollLock = false; });
  Ring(3);
  // A round of the tune may run a time slice late.
  ExpectNear(Changes(), {{0, 500}, {400, 0}, {400, 600}, {800, 0}, {2400, 500}, {2800, 0}, {2800, 600}});
}

TEST_F(TuneTest, AWaitLastsItsHundredthsAlsoAcrossMidnight) {
  const struct {
    int hour, minute, second, hundredths;
    uint16_t wait;
  } cases[] = {
      {23, 59, 59, 97, 50}, {23, 59, 59, 50, 50}, {12, 0, 0, 0, 0}, {12, 0, 0, 0, 31}, {12, 0, 0, 0, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    SetTime(c.hour, c.minute, c.second, c.hundredths);
    const uint8_t day = clock.day;
    const uint64_t from = clock.ms;
    const int waits = idle.waits;
    paging::PageState page;
    StartPageTime(door, page, 30);
    WaitHundredths(door, c.wait, page);
    const uint64_t lasted = clock.ms + (clock.day != day ? 86400000ull : 0) - from;
    EXPECT_GE(lasted, c.wait * 10u);
    EXPECT_LE(lasted, c.wait * 10u + 10);
    // It sleeps, waking only for the countdown's steps.
    EXPECT_GE(idle.waits - waits, c.wait > 0 ? 1 : 0);
    EXPECT_LE(idle.waits - waits, c.wait * 10 / 320 + 2);
  }
}

// Lines that take no time must not make the page spin: each round of the
// tune gives up a time slice.
TEST_F(TuneTest, ATuneOfOnlyCommentsStillLastsThePage) {
  WriteFile("kalvor.SNG", "; nothing to play\r\nREM\r\n");
  Ring(1);
  EXPECT_TRUE(speaker.events.empty() || TonesSounded().empty());
  EXPECT_GE(Elapsed(), 980u);
  EXPECT_TRUE(Offered());
}

}  // namespace
