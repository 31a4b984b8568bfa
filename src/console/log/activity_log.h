#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace console {

struct DoorConsole;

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
