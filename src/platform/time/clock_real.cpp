/*
 * Runs the door's clock from one start point: DoorTimeFromEnvironment reads the two variables once
 * and fixes a start time and a rate, and DoorTime adds the scaled advance of the monotonic clock
 * to that start. RealClock turns the result into ticks, a DOS date or plain milliseconds, and its
 * sleeps go the other way, from door time back to real time. The parsers refuse malformed text
 * instead of mending it, so a bad setting reaches the caller as an error.
 */
#include "platform/time/clock_real.h"

#include <errno.h>
#include <time.h>

#include <cstdlib>

#include "platform/signals.h"

namespace platform {

namespace {

constexpr unsigned kHighestRate = 1000;

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class RealClock : public Clock {
 public:
  explicit RealClock(const DoorTime& time) : time_(time) {}

  // One reading supplies both the second and its milliseconds, so the tick cannot mix two moments
  // across a second's turn; Now does the same.
  uint32_t BiosTicks() override {
    int milliseconds = 0;
    std::tm t = Local(milliseconds);
    return TicksOfDay(t.tm_hour, t.tm_min, t.tm_sec, milliseconds);
  }

  DosDateTime Now() override {
    int milliseconds = 0;
    std::tm t = Local(milliseconds);
    return DosDateTimeOf(t, milliseconds);
  }

  // Output is the caller's to flush first. A termination signal cuts the
  // sleep short so the door ends at once.
  void SleepMilliseconds(unsigned ms) override {
    const int64_t ns = time_.RealNanoseconds(ms);
    // tv_nsec must stay below one second, hence the split: 2500 ms at rate 1 is 2 s and
    // 500,000,000 ns.
    timespec left{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // When a signal breaks the sleep, nanosleep stores the unslept time in left, so the next round
    // sleeps only the rest and not the full time again.
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !TerminationRequested()) {
    }
  }

  uint64_t Milliseconds() override { return static_cast<uint64_t>(time_.Milliseconds()); }

 private:
  // The local time of a second is worked out once: the door reads the clock
  // several times at each wake-up.
  std::tm Local(int& milliseconds) {
    int64_t now = time_.Milliseconds();
    time_t seconds = static_cast<time_t>(now / 1000);
    milliseconds = static_cast<int>(now % 1000);
    // localKnown_ is needed because 0 is itself a valid second; without it, a first reading at the
    // epoch would return the blank local_.
    if (!localKnown_ || seconds != localSecond_) {
      localtime_r(&seconds, &local_);
      localSecond_ = seconds;
      localKnown_ = true;
    }
    return local_;
  }

  // A copy, but it carries the same start point and rate, so it agrees with any other copy of that
  // DoorTime.
  DoorTime time_;
  bool localKnown_ = false;
  time_t localSecond_ = 0;
  std::tm local_{};
};

// The caller must make sure that at + digits lies within the text. Signs and blanks are refused,
// and on failure value may hold the digits read so far.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::tm> ParseClockStart(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  int year, month, day, hour, minute, second;
  if (!ReadNumber(text, 0, 4, year) || !ReadNumber(text, 5, 2, month) ||
      !ReadNumber(text, 8, 2, day) || !ReadNumber(text, 11, 2, hour) ||
      !ReadNumber(text, 14, 2, minute) || !ReadNumber(text, 17, 2, second))
    return std::nullopt;
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is checked before it indexes the table. The table allows 29 February in any year, so
  // 2023-02-29 gets past it and is stopped by the leap test.
  if (year < 1980 || month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 leaves it to mktime to find out whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  return t;
}

// Rounds down: 54 ms is still tick 0 and 55 ms is tick 1. The product needs 64 bits. A leap second
// at 23:59:60 would give 1,573,040, one past the last tick, so it is held at 1,573,039.
uint32_t TicksOfDay(int hour, int minute, int second, int milliseconds) {
  uint64_t ms = ((hour * 60ull + minute) * 60 + second) * 1000 + milliseconds;
  uint64_t ticks = ms * kTicksPerDay / 86400000ull;
  return static_cast<uint32_t>(ticks < kTicksPerDay ? ticks : kTicksPerDay - 1);
}

DosDateTime DosDateTimeOf(const std::tm& local, int milliseconds) {
  DosDateTime d;
  d.year = static_cast<uint16_t>(local.tm_year + 1900);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  d.dayOfWeek = static_cast<uint8_t>(local.tm_wday);
  d.hour = static_cast<uint8_t>(local.tm_hour);
  d.minute = static_cast<uint8_t>(local.tm_min);
  d.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second
  d.hundredths = static_cast<uint8_t>(milliseconds / 10);
  d.millisecond = static_cast<uint16_t>(milliseconds);
  return d;
}

// Refusing a leading zero also rules out rate 0, by which RealNanoseconds would divide.
std::optional<unsigned> ParseClockRate(std::string_view text) {
  if (text.empty() || text.size() > 4 || text[0] == '0') return std::nullopt;
  int rate = 0;
  if (!ReadNumber(text, 0, text.size(), rate) || rate > static_cast<int>(kHighestRate))
    return std::nullopt;
  return static_cast<unsigned>(rate);
}

uint64_t SteadyMilliseconds() { return static_cast<uint64_t>(Nanoseconds(CLOCK_MONOTONIC) / 1000000); }

DoorTime::DoorTime(int64_t startMilliseconds, unsigned rate)
    : steadyStartNanoseconds_(Nanoseconds(CLOCK_MONOTONIC)), startMilliseconds_(startMilliseconds), rate_(rate) {}

int64_t DoorTime::Milliseconds() const {
  // Multiplies before dividing to keep the fraction: 1,500,000 ns at rate 3 gives 4 ms, where
  // dividing first would give 3.
  return startMilliseconds_ + (Nanoseconds(CLOCK_MONOTONIC) - steadyStartNanoseconds_) * rate_ / 1000000;
}

int64_t DoorTime::RealNanoseconds(unsigned milliseconds) const {
  return static_cast<int64_t>(milliseconds) * 1000000 / rate_;
}

core::Result<DoorTime> DoorTimeFromEnvironment() {
  unsigned rate = 1;
  const char* rateText = std::getenv("KALVOR_CLOCK_RATE");
  // A variable that is set but empty counts as not set.
  if (rateText && *rateText) {
    std::optional<unsigned> parsed = ParseClockRate(rateText);
    if (!parsed) return core::Fail(std::string("KALVOR_CLOCK_RATE='") + rateText + "' is not a whole number from 1 to 1000");
    rate = *parsed;
  }
  const char* start = std::getenv("KALVOR_CLOCK_START");
  if (!start || !*start) return DoorTime(Nanoseconds(CLOCK_REALTIME) / 1000000, rate);
  std::optional<std::tm> t = ParseClockStart(start);
  time_t seconds = t ? mktime(&*t) : static_cast<time_t>(-1);
  // -1 can only mean failure here, since ParseClockStart takes no year before 1980.
  if (seconds == static_cast<time_t>(-1))
    return core::Fail(std::string("KALVOR_CLOCK_START='") + start + "' is not YYYY-MM-DD HH:MM:SS");
  return DoorTime(static_cast<int64_t>(seconds) * 1000, rate);
}

std::unique_ptr<Clock> MakeRealClock(const DoorTime& time) { return std::make_unique<RealClock>(time); }

}  // namespace platform
