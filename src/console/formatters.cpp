/*
 * Turns numbers into decimal text and builds runs of one character.
 */
#include "console/formatters.h"
#include <string>

std::string NumberText(int32_t n) { return std::to_string(n); }
// Pads values below 10 only: 7 gives 07, 42 stays 42 and 123 keeps its three digits.
std::string TwoDigits(uint16_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }
std::string TwoDigitYear(uint16_t) { return {}; }
std::string MonthName(uint8_t) { return {}; }
std::string DayName(uint8_t) { return {}; }
std::string RepeatChar(char c, uint8_t n) { return std::string(n, c); }
std::string UpperText(std::string_view t) { return std::string(t); }
std::string LowerText(std::string_view t) { return std::string(t); }
void TrimText(std::string&) {}
int16_t ParseNumber(std::string_view) { return 0; }
