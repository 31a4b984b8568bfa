#pragma once
// What makes a name unique on this machine and what the local time zone is,
// for stores whose file names and headers need them.
#include <cstdint>
#include <string>

namespace platform {

uint32_t ProcessId();
// Whether a process of that id runs on this machine (one of another user too).
bool ProcessRuns(uint32_t pid);
std::string MachineName();
// The local time's distance from UTC, in minutes east, at that local time.
int32_t UtcOffsetMinutes(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute);
// The real clock's UNIX seconds, and microseconds since 1970.
int64_t UnixSecondsNow();
int64_t UnixMicrosecondsNow();

}  // namespace platform
