#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

std::string NumberText(int32_t n);
std::string TwoDigits(uint16_t n);
std::string TwoDigitYear(uint16_t year);
std::string MonthName(uint8_t month);
std::string DayName(uint8_t day);
std::string RepeatChar(char c, uint8_t count);
// Text for a log file: every control character (00h to 1Fh and 7Fh) as a
// caret and a character, as ^[ for ESC and ^? for 7Fh, so a log read in a
// terminal never acts on a caller's escape sequences. 80h to FFh stay.
std::string LogText(std::string_view text);
// a to z in capitals (A to Z in small letters), other bytes as they are.
[[nodiscard]] char UpperLetter(char c);
[[nodiscard]] char LowerLetter(char c);
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
void TrimText(std::string& text);
// The blanks of the text files the door and the tools read: space and tab.
[[nodiscard]] bool IsBlank(char c);
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);
int16_t ParseNumber(std::string_view text);
// The same for an unsigned 16-bit number: 0 to 65535, else 0.
[[nodiscard]] uint16_t ParseWord(std::string_view text);
// A configured file name with every "%N" replaced by the node number.
std::string WithNodeNumber(std::string_view name, uint16_t node);

}  // namespace core
