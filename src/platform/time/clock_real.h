#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/clock.h"

namespace platform {

// The door's time: the machine's local time, or from KALVOR_CLOCK_START=
// "YYYY-MM-DD HH:MM:SS" on. KALVOR_CLOCK_RATE=N (1 to 1000, default 1) runs
// it N times as fast; the host's sleeps and idle waits last 1/N of their
// time, so everything the door times takes 1/N of the real time.
class DoorTime {
 public:
  // The door's milliseconds since the epoch are start now and run on rate
  // times as fast as the machine's steady clock, so a wait is never cut
  // short or stretched when the machine's clock is set.
  DoorTime(int64_t startMilliseconds, unsigned rate);
  // Milliseconds since the epoch.
  [[nodiscard]] int64_t Milliseconds() const;
  // The real nanoseconds that the given door milliseconds last.
  [[nodiscard]] int64_t RealNanoseconds(unsigned milliseconds) const;

 private:
  int64_t steadyStartNanoseconds_;
  int64_t startMilliseconds_;
  unsigned rate_;
};

// The machine's steady clock in milliseconds, never sped up by
// KALVOR_CLOCK_RATE: for the host's own timeouts (a key sequence's end, the
// line's drain).
[[nodiscard]] uint64_t SteadyMilliseconds();

// The door's time as the environment sets it; an error text when a variable
// cannot be read.
core::Result<DoorTime> DoorTimeFromEnvironment();
// The Clock that shows the door's time in local time.
std::unique_ptr<Clock> MakeRealClock(const DoorTime& time);

// "YYYY-MM-DD HH:MM:SS" as a broken-down local time (not normalised).
std::optional<std::tm> ParseClockStart(std::string_view text);
// A KALVOR_CLOCK_RATE: a whole number from 1 to 1000.
std::optional<unsigned> ParseClockRate(std::string_view text);
// The BIOS tick count of a time of day: 1,573,040 ticks in 86,400 seconds.
uint32_t TicksOfDay(int hour, int minute, int second, int milliseconds);
DosDateTime DosDateTimeOf(const std::tm& local, int milliseconds);

}  // namespace platform
