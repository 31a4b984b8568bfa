#pragma once
#include <cstdint>
#include <string_view>

void LogEvent(uint8_t level, std::string_view text);
void ReportError(std::string_view text);
// Until the configuration has named the activity log, events go to the
// fall-back log KVERROR.LOG (in line style 2); the start-up says when the
// configured log is known.
void SetActivityLogKnown(bool known);
// Whether an error was reported before the activity log was known: the
// start-up leaves it on the screen for a moment before the banner.
[[nodiscard]] bool EarlyErrorReported();
