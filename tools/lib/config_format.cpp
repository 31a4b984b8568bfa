/*
 * Turns the chat door's settings into "name = value" text and reads such text back into a record.
 * The table kFields drives both directions: SetField checks a value and stores it through the
 * row's member pointer, and FieldText fetches and prints it through the same pointer. The weekly
 * availability map stands outside that table, as bits that AddAvailableRange sets from day and
 * time ranges and AvailabilityTexts folds back into them. ParseConfigText gathers errors with
 * their line numbers and reads on, while FormatConfigText stops at the first field it cannot
 * write.
 */
#include "lib/config_format.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <variant>

#include "core/formatters.h"
#include "session/config_record.h"

namespace tools {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file. Byte 1A is the DOS end-of-file mark, so TYPE prints
// the line and stops there.
const std::string_view kConfigFileHeader = "Chat door configuration\r\n\x1A";

namespace {

constexpr int kQuartersPerDay = 96;
constexpr int kDays = 7;
// The position is the day number in the availability map, Sunday being 0, so reordering the names
// would move stored hours to other days.
constexpr std::array<std::string_view, kDays> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// ---- fields -------------------------------------------------------------

using Member = std::variant<core::Text<255> records::ChatConfig::*, core::Text<150> records::ChatConfig::*, core::Text<100> records::ChatConfig::*,
                            uint16_t records::ChatConfig::*, uint8_t records::ChatConfig::*, bool records::ChatConfig::*,
                            char records::ChatConfig::*>;

// Kept apart from the member's type because a uint8_t can hold a number or a boolean. The two must
// fit: a bool member needs kBoolean and a char member kCharacter, or SetField would check one form
// and dereference the failed parse of another.
enum class Kind { kString, kNumber, kBoolean, kCharacter };

struct Field {
  std::string_view name;
  Member member;
  Kind kind;
  // Booleans and characters are not checked against it. For a uint8_t number it must not exceed
  // 255, the limit with which SetField parses the value a second time.
  unsigned limit;   // characters of a string in the file, or the highest number
  // FormatConfigText puts "# " before the first line only, so a longer comment carries its own "#
  // " after each line break; without it the rest would be read back as a setting.
  std::string_view comment;
};

// The rows are written in this order. FormatConfigText looks for the row named editorCommand to
// place the availability lines after it, so renaming or removing that row would drop them from the
// output.
const std::array<Field, 15> kFields = {{
    {"pageSeconds", &records::ChatConfig::pageSeconds, Kind::kNumber, 65535,
     "Length of a page in seconds."},
    {"messageArea", &records::ChatConfig::messageArea, Kind::kString, session::kConfigLongString,
     "Message area for messages to the sysop: JAM:/bbs/msgs/sysop (a JAM base, named\n"
     "# without extension), MSG:/bbs/sysop (a *.MSG directory) or MAILDIR:/home/sysop/Maildir.\n"
     "# Empty: callers cannot leave messages."},
    {"chatLogPath", &records::ChatConfig::chatLogPath, Kind::kString, session::kConfigShortString,
     "Chat log file; %N stands for the node number. Empty: no chat log."},
    {"logPath", &records::ChatConfig::logPath, Kind::kString, session::kConfigShortString,
     "Activity log file; %N stands for the node number, and a name without an\n"
     "# extension gets the node number as one. Empty: no activity log."},
    {"logStyle", &records::ChatConfig::logStyle, Kind::kNumber, 4,
     "Activity log line style: 1 \"# 14:05:09  text\", 2 \"07-Jan-97 14:05  text\",\n"
     "# 3 \"> 07-Jan 14:05:09 KV03 text\", 4 \"> 14:05:09  text\"; 0 writes nothing."},
    {"sendCommand", &records::ChatConfig::sendCommand, Kind::kString, session::kConfigShortString,
     "Command that sends files to the caller: %P the port number, %B the speed,\n"
     "# %F the files the sysop names. Empty: no sending."},
    {"receiveCommand", &records::ChatConfig::receiveCommand, Kind::kString, session::kConfigShortString,
     "Command that receives files from the caller: %P and %B as above, %F the\n"
     "# directory for the files. Empty: no receiving."},
    {"receiveDir", &records::ChatConfig::receiveDir, Kind::kString, session::kConfigShortString,
     "Directory offered for received files."},
    {"useMarkerFile", &records::ChatConfig::useMarkerFile, Kind::kBoolean, 1,
     "Create KALVOR.USE while a page runs, so that other nodes know (yes/no)."},
    {"editorCommand", &records::ChatConfig::editorCommand, Kind::kString, session::kConfigShortString,
     "Full-screen message editor for callers with ANSI: %P and %B as above. It runs\n"
     "# on the caller's line and writes the message into MSGTMP in the node directory\n"
     "# (MSGINF there holds sender, recipient and subject). Empty: callers write\n"
     "# messages in the line editor."},
    {"scrollLockIgnored", &records::ChatConfig::scrollLockIgnored, Kind::kBoolean, 1,
     "yes: Scroll Lock does not make the sysop unavailable."},
    {"minReasonLength", &records::ChatConfig::minReasonLength, Kind::kNumber, 255,
     "Shortest page reason accepted, in characters."},
    {"availabilityFile", &records::ChatConfig::availabilityFile, Kind::kString, session::kConfigShortString,
     "File whose first character overrides the available hours. Empty: none."},
    {"availableChar", &records::ChatConfig::availableChar, Kind::kCharacter, 255,
     "That first character when the sysop is available (one character, or a\n"
     "# byte as a decimal code of two or three digits)."},
    {"unavailableChar", &records::ChatConfig::unavailableChar, Kind::kCharacter, 255,
     "That first character when the sysop is not available."},
}};

// Joins several lambdas into one visitor, in which the type of the member pointer picks the arm. A
// new alternative in Member without an arm in both visits fails to compile. The deduction guide
// below spares naming the lambda types.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Takes digits only, so signs, blanks and empty text fail. Five digits cover 65535 and keep the
// sum at 99999 or less, so it cannot overflow before the limit is tested. Leading zeros pass,
// which ParseCharacter needs for codes such as "007".
std::optional<unsigned> ParseUnsigned(std::string_view text, unsigned limit) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  std::string word = core::LowerText(text);
  if (word == "yes" || word == "true" || word == "1") return true;
  if (word == "no" || word == "false" || word == "0") return false;
  return std::nullopt;
}

// A single character stands for itself, even a digit: "7" is the character 7 (byte 55), while "07"
// and "007" are byte 7. Longer text must be a code up to 255, so "ab" and "256" fail.
std::optional<char> ParseCharacter(std::string_view text) {
  if (text.size() == 1) return text[0];
  if (text.size() < 2 || text.size() > 3) return std::nullopt;
  auto code = ParseUnsigned(text, 255);
  if (!code) return std::nullopt;
  return static_cast<char>(*code);
}

// The reverse of ParseCharacter. Codes are padded to three digits, because a bare "7" would be
// read back as the digit. The cast comes first since char may be signed, and byte 200 would then
// be negative.
std::string CharacterText(char c) {
  auto byte = static_cast<uint8_t>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, c);
  std::string code = std::to_string(byte);
  return std::string(3 - code.size(), '0') + code;
}

// An error message, or empty when the value was stored.
std::string SetField(const Field& field, records::ChatConfig& config, std::string_view value) {
  std::string name(field.name);
  // Checking comes before storing, so a refused value leaves the record untouched. The visit below
  // depends on it: it parses the same text again and dereferences the results without a test.
  switch (field.kind) {
    case Kind::kString:
      if (value.size() > field.limit)
        return name + " holds at most " + std::to_string(field.limit) + " characters";
      // FieldText refuses the same bytes, so a string accepted here can be written out again. The
      // cast keeps characters above 127 from counting as control characters where char is signed.
      for (char c : value)
        if (static_cast<uint8_t>(c) < 0x20) return name + " must not hold control characters";
      break;
    case Kind::kNumber:
      if (!ParseUnsigned(value, field.limit))
        return name + " must be a number from 0 to " + std::to_string(field.limit);
      break;
    case Kind::kBoolean:
      if (!ParseBoolean(value)) return name + " must be yes or no";
      break;
    case Kind::kCharacter:
      if (!ParseCharacter(value)) return name + " must be one character or a byte code 00 to 255";
      break;
  }
  // 65535 and 255 are the widest values the member types hold; the field's own limit was applied
  // in the switch.
  std::visit(Overloaded{
                 [&](core::Text<255> records::ChatConfig::*m) { config.*m = value; },
                 [&](core::Text<150> records::ChatConfig::*m) { config.*m = value; },
                 [&](core::Text<100> records::ChatConfig::*m) { config.*m = value; },
                 [&](uint16_t records::ChatConfig::*m) { config.*m = static_cast<uint16_t>(*ParseUnsigned(value, 65535)); },
                 [&](uint8_t records::ChatConfig::*m) {
                   config.*m = field.kind == Kind::kBoolean ? (*ParseBoolean(value) ? 1 : 0)
                                                            : static_cast<uint8_t>(*ParseUnsigned(value, 255));
                 },
                 [&](bool records::ChatConfig::*m) { config.*m = *ParseBoolean(value); },
                 [&](char records::ChatConfig::*m) { config.*m = *ParseCharacter(value); },
             },
             field.member);
  return {};
}

// The value as text, or nothing when a string holds control characters.
std::optional<std::string> FieldText(const Field& field, const records::ChatConfig& config) {
  // A line break inside a string would split its setting line in two, so such a string yields
  // nothing and the caller reports the field.
  auto plain = [](std::string_view text) -> std::optional<std::string> {
    for (char c : text)
      if (static_cast<uint8_t>(c) < 0x20) return std::nullopt;
    return std::string(text);
  };
  // All arms of a visit must return the same type, hence the explicit return types on those that
  // yield plain text.
  return std::visit(Overloaded{
                        [&](core::Text<255> records::ChatConfig::*m) { return plain(config.*m); },
                        [&](core::Text<150> records::ChatConfig::*m) { return plain(config.*m); },
                        [&](core::Text<100> records::ChatConfig::*m) { return plain(config.*m); },
                        [&](uint16_t records::ChatConfig::*m) -> std::optional<std::string> {
                          return std::to_string(config.*m);
                        },
                        [&](uint8_t records::ChatConfig::*m) -> std::optional<std::string> {
                          // The value 1 alone counts as yes, the form in which SetField stores it.
                          if (field.kind == Kind::kBoolean) return config.*m == 1 ? "yes" : "no";
                          return std::to_string(config.*m);
                        },
                        [&](bool records::ChatConfig::*m) -> std::optional<std::string> { return config.*m ? "yes" : "no"; },
                        [&](char records::ChatConfig::*m) -> std::optional<std::string> { return CharacterText(config.*m); },
                    },
                    field.member);
}

// ---- availability --------------------------------------------------------

using Map = std::array<uint8_t, 84>;

// One bit per quarter hour from Sunday 00:00, lowest bit first; 7 * 96 / 8 makes the 84 bytes of
// Map. Monday 09:00 is index 96 + 36 = 132, which is bit 4 of byte 16. The index must lie in 0 to
// 671.
void SetQuarter(Map& map, int index) { map[index / 8] |= static_cast<uint8_t>(1u << (index % 8)); }
bool QuarterSet(const Map& map, int index) { return map[index / 8] >> (index % 8) & 1; }

std::optional<int> DayNumber(std::string_view text) {
  for (int day = 0; day < kDays; ++day)
    if (core::LowerText(text) == core::LowerText(kDayNames[day])) return day;
  return std::nullopt;
}

// "Mon-Fri", "Sat,Sun", "Fri-Mon" (a range may run over the week's end).
std::optional<std::array<bool, kDays>> ParseDays(std::string_view text, std::string& error) {
  // Items between commas add up, so a day may be named twice. An empty item, as after the comma in
  // "Sat,", matches no day and is an error.
  std::array<bool, kDays> days{};
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    std::size_t dash = item.find('-');
    auto first = DayNumber(item.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : DayNumber(item.substr(dash + 1));
    if (!first || !last) {
      error = "unknown day in \"" + std::string(item) + "\" (days: Sun Mon Tue Wed Thu Fri Sat)";
      return std::nullopt;
    }
    // The test follows the marking and the step is taken modulo 7, so the last day is included and
    // a range may wrap: "Fri-Mon" marks 5, 6, 0 and 1.
    for (int day = *first;; day = (day + 1) % kDays) {
      days[day] = true;
      if (day == *last) break;
    }
    if (comma == std::string_view::npos) return days;
    text.remove_prefix(comma + 1);
  }
}

// "HH:MM" on a quarter hour, 00:00 to 24:00, as a quarter of the day.
std::optional<int> ParseTime(std::string_view text) {
  std::size_t colon = text.find(':');
  // The hour may have one or two digits, the minute must have two: "9:00" passes, "9:5" does not.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return std::nullopt;
  auto hour = ParseUnsigned(text.substr(0, colon), 24);
  auto minute = ParseUnsigned(text.substr(colon + 1), 59);
  // 24:00 is accepted as the end of a day, 24:15 is not. "17:30" gives 17 * 4 + 30 / 15 = 70, and
  // "24:00" gives 96, one past the last quarter.
  if (!hour || !minute || *minute % 15 != 0 || (*hour == 24 && *minute != 0)) return std::nullopt;
  return static_cast<int>(*hour * 4 + *minute / 15);
}

std::string TimeText(int quarter) { return core::TwoDigits(quarter / 4) + ":" + core::TwoDigits(quarter % 4 * 15); }

// Adds one "DAYS FROM-TO" range to the map; an error message or empty.
std::string AddAvailableRange(std::string_view value, Map& map) {
  // The first blank ends the days, so "Mon - Fri" is no range: "- Fri" lands among the times and
  // is refused there.
  std::size_t blank = value.find_first_of(" \t");
  if (blank == std::string_view::npos)
    return "expected \"available = DAYS HH:MM-HH:MM\", \"always\" or \"never\"";
  std::string_view times = value.substr(value.find_first_not_of(" \t", blank));
  std::string error;
  auto days = ParseDays(value.substr(0, blank), error);
  if (!days) return error;
  std::size_t dash = times.find('-');
  auto from = ParseTime(times.substr(0, dash));
  auto to = dash == std::string_view::npos ? std::nullopt : ParseTime(times.substr(dash + 1));
  if (!from || !to) return "times must be HH:MM-HH:MM on quarter hours, 00:00 to 24:00";
  // A range stays within its day. Friday 22:00 to 06:00 has to be given as "Fri 22:00-24:00" and
  // "Sat 00:00-06:00".
  if (*to <= *from) return "the end time must come after the start time (split a night into two lines)";
  // The end is exclusive: 09:00-17:00 sets quarters 36 to 67. The checks all come before this
  // loop, so a refused line leaves the map as it was.
  for (int day = 0; day < kDays; ++day)
    if ((*days)[day])
      for (int q = *from; q < *to; ++q) SetQuarter(map, day * kQuartersPerDay + q);
  return {};
}

// Bit n of the mask is day n. Three or more days in a row become a range, fewer a list: 0x3E gives
// "Mon-Fri", 0x41 gives "Sun,Sat", as runs do not wrap here.
std::string DaysText(unsigned mask) {
  std::string text;
  for (int day = 0; day < kDays;) {
    if (!(mask >> day & 1)) {
      ++day;
      continue;
    }
    int last = day;
    while (last + 1 < kDays && (mask >> (last + 1) & 1)) ++last;
    if (!text.empty()) text += ",";
    if (last - day >= 2) {
      text += std::string(kDayNames[day]) + "-" + std::string(kDayNames[last]);
    } else {
      text += kDayNames[day];
      if (last > day) text += "," + std::string(kDayNames[last]);
    }
    day = last + 1;
  }
  return text;
}

// The map as "available" values: runs of quarters within each day, the days
// that share a run merged into one line, ordered by first day and time.
std::vector<std::string> AvailabilityTexts(const Map& map) {
  int setCount = 0;
  for (int q = 0; q < kDays * kQuartersPerDay; ++q) setCount += QuarterSet(map, q);
  if (setCount == kDays * kQuartersPerDay) return {"always"};
  // An empty map needs a line of its own; with no "available" line the parser would keep the start
  // value instead.
  if (setCount == 0) return {"never"};
  // Keyed by first quarter and exclusive end, with a mask of the days that have this run. Five
  // days of 09:00-17:00 share the key {36, 68} and so become one line.
  std::map<std::pair<int, int>, unsigned> daysOfRun;
  for (int day = 0; day < kDays; ++day)
    for (int q = 0; q < kQuartersPerDay; ++q) {
      if (!QuarterSet(map, day * kQuartersPerDay + q)) continue;
      int end = q;
      while (end < kQuartersPerDay && QuarterSet(map, day * kQuartersPerDay + end)) ++end;
      daysOfRun[{q, end}] |= 1u << day;
      // The quarter at end is clear or lies past the day, so the loop's own increment may step
      // over it.
      q = end;
    }
  std::multimap<std::pair<int, int>, std::string> ordered;
  for (const auto& [run, mask] : daysOfRun) {
    // An entry is made by setting a bit in its mask, so the search finds a day and ends.
    int firstDay = 0;
    while (!(mask >> firstDay & 1)) ++firstDay;
    ordered.emplace(std::pair{firstDay, run.first},
                    DaysText(mask) + " " + TimeText(run.first) + "-" + TimeText(run.second));
  }
  std::vector<std::string> texts;
  for (const auto& entry : ordered) texts.push_back(entry.second);
  return texts;
}

// Ignores case and returns null for an unknown name. The pointer into kFields also serves the
// parser as the key for finding repeated settings.
const Field* FindField(std::string_view name) {
  for (const Field& field : kFields)
    if (core::LowerText(field.name) == core::LowerText(name)) return &field;
  return nullptr;
}

constexpr std::string_view kIntroduction =
    "# Settings of the sysop chat door, the text form of KALVOR.CFG.\n"
    "# Make the door's file with:  kalvorcfg text2cfg THIS-FILE KALVOR.CFG\n"
    "#\n"
    "# One \"name = value\" per line; lines beginning with # or ; are comments.\n"
    "# Strings stand as they are (DOS paths with backslashes are fine); put one\n"
    "# in double quotes to keep blanks at its ends. Booleans: yes/no, true/false,\n"
    "# 1/0. A setting left out keeps the door's start value.\n"
    "#\n"
    "# The hours in which the sysop may be paged: one line per range,\n"
    "#   available = DAYS FROM-TO\n"
    "# DAYS are Sun Mon Tue Wed Thu Fri Sat, as a list (Sat,Sun) or a range\n"
    "# (Mon-Fri); FROM-TO are times on quarter hours, 00:00 to 24:00, FROM\n"
    "# before TO (a night takes two lines). Ranges add up. \"available = always\"\n"
    "# means every hour and \"available = never\" none. With no available line\n"
    "# at all the sysop is always available.\n";

}  // namespace

// Good lines are stored even when others fail, so the record is complete only if errors is empty.
ConfigText ParseConfigText(std::string_view text) {
  ConfigText result;
  std::vector<SettingLine> lines = ReadSettingLines(text, result.errors);
  Map map{};
  bool anyAvailable = false;
  int neverLine = 0, rangeLine = 0;
  std::map<const Field*, int> seen;
  for (const SettingLine& line : lines) {
    std::string error;
    if (core::LowerText(line.name) == "available") {
      anyAvailable = true;
      std::string word = core::LowerText(line.value);
      if (word == "always")
        map.fill(0xFF);
      else if (word == "never")
        neverLine = line.line;
      else
        error = AddAvailableRange(line.value, map);
      // "always" and ranges both count here, even a range that was refused, and the first such
      // line is kept for the check against "never".
      if (word != "never" && !rangeLine) rangeLine = line.line;
    } else if (const Field* field = FindField(line.name)) {
      if (seen.count(field))
        error = std::string(field->name) + " is already set on line " + std::to_string(seen[field]);
      else
        error = SetField(*field, result.config, line.value);
      // emplace keeps the first line number. The field is noted even if its value was refused, so
      // a second line is reported as a repeat and not stored.
      seen.emplace(field, line.line);
    } else {
      error = "unknown setting \"" + line.name + "\"";
    }
    if (!error.empty()) result.errors.push_back({line.line, error});
  }
  // Tested after the loop because the lines may come in either order.
  if (neverLine && rangeLine)
    result.errors.push_back({neverLine, "\"available = never\" cannot stand with other available lines"});
  // With no "available" line the map is still all zero, and storing it would replace the start
  // value with "never".
  if (anyAvailable) result.config.availabilityMap = map;
  // Errors from ReadSettingLines were added first and the "never" conflict last, so the list has
  // to be put in line order.
  std::stable_sort(result.errors.begin(), result.errors.end(),
            [](const LineError& a, const LineError& b) { return a.line < b.line; });
  return result;
}

FormattedConfig FormatConfigText(const records::ChatConfig& config) {
  FormattedConfig result;
  result.text = kIntroduction;
  for (const Field& field : kFields) {
    auto value = FieldText(field, config);
    if (!value) {
      // The text built so far stays in the result, so a caller has to look at error before using
      // it.
      result.error = std::string(field.name) + " holds control characters and cannot be written as text";
      return result;
    }
    result.text += "\n# " + std::string(field.comment) + "\n" + SettingLineText(field.name, *value);
    if (field.name == "editorCommand") {
      result.text += "\n# The hours in which the sysop may be paged (see the top).\n";
      for (const std::string& range : AvailabilityTexts(config.availabilityMap))
        result.text += SettingLineText("available", range);
    }
  }
  return result;
}

}  // namespace tools
