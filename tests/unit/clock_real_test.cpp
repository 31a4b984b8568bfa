/*
 * Drives the clock code from its pure functions up to a running clock. Tables feed the parsers and
 * the tick arithmetic directly, while the later tests put settings in environment variables, have
 * them read into a DoorTime and build a clock from that. The environment belongs to the whole
 * process, so each of those tests unsets its variables at its end, or a later test would start
 * from them.
 */
#include "platform/time/clock_real.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

namespace {

TEST(ClockRealTest, ReadsTheStartTime) {
  struct Case {
    const char* text;
    bool ok;
    // The zeros let a refused row stop after its text and false; the loop leaves such rows before
    // it compares these fields.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };
  const std::vector<Case> cases = {
      {"1997-01-07 12:00:00", true, 1997, 1, 7, 12, 0, 0},
      {"2024-02-29 23:59:59", true, 2024, 2, 29, 23, 59, 59},
      {"2000-02-29 00:00:00", true, 2000, 2, 29, 0, 0, 0},
      {"1980-01-01 00:00:00", true, 1980, 1, 1, 0, 0, 0},
      {"1900-02-29 00:00:00", false},
      {"2023-02-29 00:00:00", false},
      {"2023-04-31 00:00:00", false},
      {"2023-13-01 00:00:00", false},
      {"2023-00-10 00:00:00", false},
      {"2023-01-01 24:00:00", false},
      {"2023-01-01 12:60:00", false},
      {"2023-01-01 12:00:60", false},
      {"1979-12-31 23:59:59", false},
      {"2023-01-01T12:00:00", false},
      {"2023-1-01 12:00:00", false},
      {"2023-01-01 12:00", false},
      {"2023-01-01 12:00:00 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The fields must have their full width and exact separators, and the date must exist: 2000
    // has a 29 February because it divides by 400, 2023 has none. The last second of 1979 is
    // refused and the first of 1980 accepted.
    std::optional<std::tm> t = platform::ParseClockStart(c.text);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (!t) continue;
    // tm counts years from 1900 and months from 0, so January 1997 is held as 97 and 0.
    EXPECT_EQ(t->tm_year + 1900, c.year) << c.text;
    EXPECT_EQ(t->tm_mon + 1, c.month) << c.text;
    EXPECT_EQ(t->tm_mday, c.day) << c.text;
    EXPECT_EQ(t->tm_hour, c.hour) << c.text;
    EXPECT_EQ(t->tm_min, c.minute) << c.text;
    EXPECT_EQ(t->tm_sec, c.second) << c.text;
  }
}

TEST(ClockRealTest, TicksRunFromMidnight) {
  struct Case {
    int hour, minute, second, milliseconds;
    uint32_t ticks;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},
      {0, 0, 0, 54, 0},         // a tick is 54.9 ms
      {0, 0, 0, 55, 1},
      {0, 0, 1, 0, 18},         // 18.2065 a second
      {1, 0, 0, 0, 65543},      // 1573040 / 24 = 65543.3
      {12, 0, 0, 0, 786520},
      {23, 59, 59, 999, platform::kTicksPerDay - 1},
      {23, 59, 60, 500, platform::kTicksPerDay - 1},  // a leap second stays inside the day
  };
  // Part ticks are dropped: 54 ms is 0.98 of a tick and gives 0, 55 ms is 1.001 and gives 1.
  // Second 60 would run past the day's end, so the result is held at the last tick.
  for (const Case& c : cases)
    EXPECT_EQ(platform::TicksOfDay(c.hour, c.minute, c.second, c.milliseconds), c.ticks)
        << c.hour << ":" << c.minute << ":" << c.second << "." << c.milliseconds;
}

TEST(ClockRealTest, DosDateTimeHasHundredthsAndDayOfWeek) {
  std::tm t = *platform::ParseClockStart("1997-01-05 07:08:09");
  mktime(&t);  // fills the day of the week
  platform::DosDateTime d = platform::DosDateTimeOf(t, 987);
  EXPECT_EQ(d.year, 1997);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(d.dayOfWeek, 0);  // a Sunday
  EXPECT_EQ(d.hour, 7);
  EXPECT_EQ(d.minute, 8);
  EXPECT_EQ(d.second, 9);
  // Milliseconds are cut, not rounded: 987 / 10 gives 98. Rounding would turn 995 into 100, which
  // no hundredths field can hold.
  EXPECT_EQ(d.hundredths, 98);
}

// The clock of the environment's time; it must be readable.
std::unique_ptr<platform::Clock> ClockFromEnvironment() {
  // A failed read is reported here and gives a null pointer, so callers assert the pointer before
  // they use it.
  const core::Result<platform::DoorTime> time = platform::DoorTimeFromEnvironment();
  EXPECT_TRUE(time) << time.error();
  return time ? MakeRealClock(*time) : nullptr;
}

// The test start time sets where the clock begins; it runs at real speed
// from there and passes midnight as a day change.
TEST(ClockRealTest, StartTimeFromTheEnvironment) {
  setenv("KALVOR_CLOCK_START", "1999-12-31 23:59:59", 1);
  std::unique_ptr<platform::Clock> clock = ClockFromEnvironment();
  ASSERT_TRUE(clock);
  platform::DosDateTime now = clock->Now();
  uint32_t ticks = clock->BiosTicks();
  if (now.year == 1999) {
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 31);
    EXPECT_EQ(now.dayOfWeek, 5);  // a Friday
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 59);
    EXPECT_GE(ticks, platform::TicksOfDay(23, 59, 59, 0));
  } else {  // the second passed already: New Year's Day
    EXPECT_EQ(now.year, 2000);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.dayOfWeek, 6);
    // 100 ticks are about 5.5 seconds, so this shows that the count began again at midnight
    // instead of running on past 1.5 million.
    EXPECT_LT(ticks, 100u);
  }

  setenv("KALVOR_CLOCK_START", "tomorrow", 1);
  const core::Result<platform::DoorTime> unread = platform::DoorTimeFromEnvironment();
  ASSERT_FALSE(unread);
  EXPECT_NE(unread.error().find("tomorrow"), std::string::npos);
  unsetenv("KALVOR_CLOCK_START");
  EXPECT_TRUE(ClockFromEnvironment());
}

TEST(ClockRealTest, ReadsTheRate) {
  const std::vector<std::pair<const char*, unsigned>> cases = {
      {"1", 1}, {"10", 10}, {"1000", 1000}, {"0", 0}, {"1001", 0}, {"01", 0},
      {"-5", 0}, {"+5", 0}, {"2.5", 0}, {"10x", 0}, {" 10", 0}, {"", 0}, {"99999", 0},
  };
  for (const auto& [text, rate] : cases) {
    std::optional<unsigned> read = platform::ParseClockRate(text);
    // A 0 in the table means refused, since value_or turns an empty result into 0. Accepted rates
    // are whole numbers from 1 to 1000 without sign, blank or leading zero.
    EXPECT_EQ(read.value_or(0), rate) << text;
  }
}

// At a rate of 100 the clock runs a hundred times as fast and a sleep lasts
// a hundredth: two seconds of the door's time take 20 real milliseconds.
TEST(ClockRealTest, TheRateRunsTheClockAndItsSleepsFaster) {
  setenv("KALVOR_CLOCK_START", "1999-12-31 23:59:59", 1);
  setenv("KALVOR_CLOCK_RATE", "100", 1);
  std::unique_ptr<platform::Clock> clock = ClockFromEnvironment();
  ASSERT_TRUE(clock);
  auto began = std::chrono::steady_clock::now();
  clock->SleepMilliseconds(2000);
  auto lasted = std::chrono::steady_clock::now() - began;
  // An unscaled sleep would last 2000 ms, so this limit tells the two apart and still leaves a
  // slow machine plenty of time.
  EXPECT_LT(lasted, std::chrono::milliseconds(1000));
  platform::DosDateTime now = clock->Now();
  EXPECT_EQ(now.year, 2000);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.minute, 0);
  // 23:59:59 plus two seconds is 00:00:01, and one second past midnight is 18 whole ticks.
  EXPECT_GE(now.second, 1);
  EXPECT_GE(clock->BiosTicks(), 18u);

  setenv("KALVOR_CLOCK_RATE", "fast", 1);
  const core::Result<platform::DoorTime> unread = platform::DoorTimeFromEnvironment();
  ASSERT_FALSE(unread);
  EXPECT_NE(unread.error().find("KALVOR_CLOCK_RATE='fast'"), std::string::npos);
  unsetenv("KALVOR_CLOCK_RATE");
  unsetenv("KALVOR_CLOCK_START");
}

}  // namespace
