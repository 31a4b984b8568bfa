#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

struct DoorConsole;

// A log's file: the name used, prepared once from the configured one (the
// node applied), which the configuration keeps as it was read.
template <std::size_t N>
struct LogFile {
  std::string configured;   // the configured name it was prepared from
  Text<N> path;
};

// The activity log of the run.
struct ActivityLog {
  LogFile<100> file;
  bool known = true;        // false while the configuration has not named it
  bool earlyError = false;  // an error was reported while it was not known
};

void LogEvent(DoorConsole& door, uint8_t level, std::string_view text);
void ReportError(DoorConsole& door, std::string_view text);
// Until the configuration has named the activity log, events go to the
// fall-back log KVERROR.LOG (in line style 2); the start-up says when the
// configured log is known.
void SetActivityLogKnown(DoorConsole& door, bool known);
// Whether an error was reported before the activity log was known: the
// start-up leaves it on the screen for a moment before the banner.
[[nodiscard]] bool EarlyErrorReported(DoorConsole& door);
