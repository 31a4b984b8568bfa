/*
 * Turns numbers, dates and names into short texts, changes case, trims, and reads 16-bit numbers
 * back from text. The functions keep no state between calls. Values out of range give an empty
 * text or 0 instead of an error, so a caller who must tell a bad number from a real 0 has to check
 * the text itself. Both number parsers share one strict reader and differ in the range they let
 * through.
 */
#include "core/formatters.h"

#include <array>
#include <optional>
#include <string>

namespace core {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Zero bytes count here but tabs do not, unlike IsBlank, so TrimText and TrimBlanks are not
// interchangeable.
bool IsTrimmed(char c) { return c == ' ' || c == '\0'; }

}  // namespace

std::string NumberText(int32_t n) { return std::to_string(n); }

// Pads but never cuts: 5 gives "05", 123 gives "123".
std::string TwoDigits(uint16_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Characters 3 and 4 of the year's decimal text.
std::string TwoDigitYear(uint16_t year) {
  std::string digits = std::to_string(year);
  // 1994 gives "94"; a year of one or two digits gives an empty text.
  return digits.size() > 2 ? digits.substr(2, 2) : std::string();
}

std::string MonthName(uint8_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

// Days count from 0 for Sunday, whereas months count from 1.
std::string DayName(uint8_t day) { return day <= 6 ? kDayNames[day] : ""; }

std::string RepeatChar(char c, uint8_t count) { return std::string(count, c); }

// Compares plain ASCII ranges, so the locale has no say and code page 437 letters from 80h up stay
// as they are.
char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperLetter(c);
  return result;
}

char LowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerLetter(c);
  return result;
}

void TrimText(std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsTrimmed(text[begin])) ++begin;
  // The end never passes begin, so a text of nothing but blanks becomes empty.
  std::size_t end = text.size();
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result points into the caller's characters and is good only as long as they are.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Leading blanks, an optional sign, then digits to the end; anything else, or
// a value outside the 16-bit range, is no number.
namespace {
// Blanks, a sign, then nothing but digits, the value up to `limit`.
std::optional<int32_t> SignedValue(std::string_view text, int32_t limit) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // An empty text, blanks alone or a lone sign is no number.
  if (i == text.size()) return std::nullopt;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checking after each digit also prevents overflow: with a limit of 65535 the next step
    // reaches 655359 at most.
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}
}  // namespace

int16_t ParseNumber(std::string_view text) {
  // The limit is one above the largest int16_t so that "-32768" gets through; the next line turns
  // away "32768".
  std::optional<int32_t> value = SignedValue(text, 32768);
  return value && *value <= 32767 ? static_cast<int16_t>(*value) : 0;
}

uint16_t ParseWord(std::string_view text) {
  std::optional<int32_t> value = SignedValue(text, 65535);
  return value && *value >= 0 ? static_cast<uint16_t>(*value) : 0;
}

std::string LogText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      // Flipping bit 40h gives the caret letter: 1Bh becomes 5Bh '[', 7Fh becomes 3Fh '?'.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string WithNodeNumber(std::string_view name, uint16_t node) {
  std::string result(name);
  const std::string number = NumberText(node);
  // The search goes on behind the inserted digits. "n%N.log" on node 12 gives "n12.log"; a small
  // "%n" is left alone.
  for (std::size_t at = result.find("%N"); at != std::string::npos; at = result.find("%N", at + number.size()))
    result.replace(at, 2, number);
  return result;
}

}  // namespace core
