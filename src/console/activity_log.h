#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "platform/files.h"

namespace console {

struct DoorConsole;

// A log's file: the name used, prepared once from the configured one (the
// node applied), which the configuration keeps as it was read.
template <std::size_t N>
struct LogFile {
  std::string configured;   // the configured name it was prepared from
  core::Text<N> path;
  bool lossReported = false;  // the sysop was told it cannot be written
};

// The activity log of the run.
struct ActivityLog {
  LogFile<100> file;
  bool known = true;        // false while the configuration has not named it
  bool earlyError = false;  // an error was reported while it was not known
  bool earlyLossReported = false;  // the fall-back log took no line then
};

void LogEvent(DoorConsole& door, uint8_t level, std::string_view text);
void ReportError(DoorConsole& door, std::string_view text);
// An error in how the door was set up: reported as ReportError does with
// text, and text with its advice (what is wrong where, and what to do) goes
// to KVERROR.LOG and to the terminal (or syslog) as the door ends.
void ReportSetupError(DoorConsole& door, std::string_view text, std::string_view advice);
// The problems the host met while starting, reported as set-up errors.
void ReportStartProblems(DoorConsole& door);
// A log file (the activity or chat log) that cannot be written, with what
// follows from it: for the terminal at the end, once per file. A link or
// something other than a regular file in its place is refused, which the
// activity log records.
void ReportLogLoss(DoorConsole& door, bool& lossReported, std::string_view what, std::string_view path,
                   platform::FileError error, std::string_view consequence);
// Until the configuration has named the activity log, events go to the
// fall-back log KVERROR.LOG (in line style 2); the start-up says when the
// configured log is known.
void SetActivityLogKnown(DoorConsole& door, bool known);
// Whether an error was reported before the activity log was known: the
// start-up leaves it on the screen for a moment before the banner.
[[nodiscard]] bool EarlyErrorReported(DoorConsole& door);

}  // namespace console
