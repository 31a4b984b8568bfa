#pragma once
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

// The local time of the machine. With KALVOR_CLOCK_START="YYYY-MM-DD
// HH:MM:SS" the clock starts at that local time and runs on at real speed.
// Null and an error text when the variable cannot be read.
std::unique_ptr<Clock> MakeRealClock(std::string& error);

// "YYYY-MM-DD HH:MM:SS" as a broken-down local time (not normalised).
std::optional<std::tm> ParseClockStart(std::string_view text);
// The BIOS tick count of a time of day: 1,573,040 ticks in 86,400 seconds.
uint32_t TicksOfDay(int hour, int minute, int second, int milliseconds);
DosDateTime DosDateTimeOf(const std::tm& local, int milliseconds);
