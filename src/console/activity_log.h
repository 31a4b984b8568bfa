#pragma once
#include <cstdint>
#include <string_view>

void LogEvent(uint8_t level, std::string_view text);
void ReportError(std::string_view text);
