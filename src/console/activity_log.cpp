/*
 * Both functions discard what they are given and write nothing.
 */
#include "console/activity_log.h"

void LogEvent(uint8_t, std::string_view) {}
void ReportError(std::string_view) {}
