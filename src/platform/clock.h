#pragma once
#include <cstdint>

namespace platform {

// BIOS tick counter: 18.2065 ticks a second since midnight.
constexpr uint32_t kTicksPerDay = 1573040;

struct DosDateTime {
  uint16_t year = 1980;
  uint8_t month = 1;       // 1..12
  uint8_t day = 1;         // 1..31
  uint8_t dayOfWeek = 2;   // 0 = Sunday
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
  uint16_t millisecond = 0;  // 0..999: the same time to the millisecond
};

constexpr uint32_t kMillisecondsPerDay = 86400000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t BiosTicks() = 0;          // 0 .. kTicksPerDay-1
  virtual DosDateTime Now() = 0;
  virtual void SleepMilliseconds(unsigned ms) = 0;
  // The clock's milliseconds on a steady count that is never set back and
  // costs no conversion to a date: for measuring short intervals.
  virtual uint64_t Milliseconds() = 0;
};

// Milliseconds since midnight.
uint32_t MillisecondsOfDay(const DosDateTime& t);
// From the time t until the next minute begins.
uint32_t MillisecondsToNextMinute(const DosDateTime& t);
// From the time t until the BIOS tick count reaches `tick`, across midnight;
// 0 for a tick that has begun already (up to half a day ago).
uint32_t MillisecondsUntilTick(const DosDateTime& t, uint32_t tick);

}  // namespace platform
