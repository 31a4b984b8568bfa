/*
 * Checks and converts the dates of messages and splits their bodies into lines. The setters fill a
 * LocalStamp only from well-formed text, and the conversions to and from seconds share one day
 * count whose years start in March, which puts the leap day last.
 */
#include "message/bases/message_draft.h"

#include <cstdio>

namespace message::bases {

namespace {

// Two decimal digits at offset, or -1.
int TwoDigitsAt(std::string_view text, std::size_t offset) {
  if (offset + 2 > text.size()) return -1;
  const char a = text[offset], b = text[offset + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before. 2000-03-01 gives era 5 with
  // yoe, doy and doe all 0, so 5 * 146097 - 719468 = 11017 days.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}


}  // namespace

void SetStampDate(LocalStamp& stamp, std::string_view text) {
  const int month = TwoDigitsAt(text, 0), day = TwoDigitsAt(text, 3), year = TwoDigitsAt(text, 6);
  if (text.size() != 8 || text[2] != '-' || text[5] != '-') return;
  // All checks come before the first assignment, so a bad text never leaves a half-changed date.
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return;
  stamp.month = static_cast<uint8_t>(month);
  stamp.day = static_cast<uint8_t>(day);
  stamp.year = static_cast<uint16_t>(year < 80 ? 2000 + year : 1900 + year);
}

void SetStampTime(LocalStamp& stamp, std::string_view text) {
  const int hour = TwoDigitsAt(text, 0), minute = TwoDigitsAt(text, 3);
  if (text.size() != 5 || text[2] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
  stamp.hour = static_cast<uint8_t>(hour);
  stamp.minute = static_cast<uint8_t>(minute);
}

int64_t StampSeconds(const LocalStamp& s) {
  return DaysFromCivil(s.year, s.month, s.day) * 86400 + s.hour * 3600 + s.minute * 60;
}

LocalStamp StampFromSeconds(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a step back: -60 seconds becomes day -1
  // with 86340 seconds left, which is 1969-12-31 23:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The inverse of DaysFromCivil.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  LocalStamp stamp;
  // The counted year begins in March, so January and February belong to the next calendar year.
  stamp.year = static_cast<uint16_t>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
  stamp.month = static_cast<uint8_t>(m);
  stamp.day = static_cast<uint8_t>(d);
  stamp.hour = static_cast<uint8_t>(rest / 3600);
  stamp.minute = static_cast<uint8_t>(rest / 60 % 60);
  return stamp;
}

std::string StampText(const LocalStamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", s.year, s.month, s.day, s.hour, s.minute);
  return text;
}

uint8_t StampDayOfWeek(const LocalStamp& s) {
  const int64_t days = DaysFromCivil(s.year, s.month, s.day);  // 1970-01-01 was a Thursday
  // days % 7 can be as low as -6; adding 11 keeps the sum positive and puts day 0 on 4, Thursday.
  return static_cast<uint8_t>(((days % 7) + 11) % 7);
}


std::vector<std::string_view> BodyLines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    const std::size_t end = body.find('\r');
    lines.push_back(body.substr(0, end));
    // Text after the last CR still counts as a line, while a closing CR adds no empty one:
    // "a\r\rb\r" gives "a", "" and "b". The views point into body, which must outlive them.
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view CutTo(std::string_view text, std::size_t max) { return text.substr(0, max); }

}  // namespace message::bases
