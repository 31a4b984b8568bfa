#pragma once
#include <cstdint>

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
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t BiosTicks() = 0;          // 0 .. kTicksPerDay-1
  virtual DosDateTime Now() = 0;
  virtual void SleepMilliseconds(unsigned ms) = 0;
};
