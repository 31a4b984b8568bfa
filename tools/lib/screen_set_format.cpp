/*
 * Reads and writes the layout of the chat screen as text: two windows, the colours of their
 * characters and six clock fields. ParseScreenSetText splits a line at its key, hands the rest to
 * the parser for that kind of setting and collects the values in two SideDraft objects and an
 * array of clock fields. It returns at the first error; the drafts become colour tables once the
 * lines have been read and both windows are known. FormatScreenSetText writes the same syntax from
 * a finished layout.
 */
#include "lib/screen_set_format.h"

#include <charconv>
#include <vector>

#include "core/formatters.h"
#include "lib/setting_lines.h"

namespace tools {

namespace {

// Added to an own colour when it goes into the table. It takes the top bit of the byte, which
// leaves three bits for the background; hence ParseOwnColours allows backgrounds 0 to 7.
constexpr uint8_t kOwnColour = 0x80;

// The position is the colour number, used both for reading and for writing.
constexpr std::array<const char*, 16> kColourNames = {
    "black",    "blue",      "green",      "cyan",      "red",     "magenta",
    "brown",    "lightgray", "darkgray",   "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",  "white"};

// The order is that of ScreenLayout::clockFields: parser and writer use the same index for both.
// Keys are lowered before the comparison, so these names must be in lower case.
constexpr std::array<const char*, 6> kClockNames = {"hour", "minute", "year", "month", "day", "chatted"};

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && core::IsBlank(text[p])) ++p;
    std::size_t start = p;
    while (p < text.size() && !core::IsBlank(text[p])) ++p;
    if (p > start) words.push_back(text.substr(start, p - start));
  }
  return words;
}

// The whole word must be a number: "12x", "+5" and an empty word fail, and so does one too large
// for an int, which from_chars reports as an error.
std::optional<int> Number(std::string_view word, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > max) return {};
  return value;
}

// Tries the other spellings first, then the table, then a number from 0 to 15, so "grey",
// "lightgray" and "7" all give 7.
std::optional<int> ColourNumber(std::string_view word) {
  std::string name = core::LowerText(word);
  if (name == "lightgrey" || name == "grey" || name == "gray") return 7;
  if (name == "darkgrey") return 8;
  for (int i = 0; i < 16; ++i)
    if (name == kColourNames[i]) return i;
  return Number(word, 15);
}

struct ParseError {
  std::string message;
};

// "FG" or "FG on BG", as a colour byte (foreground low nibble).
std::optional<uint8_t> ParseColour(const std::vector<std::string_view>& words, std::size_t from,
                                   int maxBackground, ParseError& error) {
  // Counts the words from the colour onwards, since a clock line has column and row before it. One
  // word means a black background; otherwise three are needed, the middle one "on".
  std::size_t count = words.size() - from;
  if (count != 1 && !(count == 3 && core::LowerText(words[from + 1]) == "on")) {
    error.message = "a colour is written \"FOREGROUND on BACKGROUND\"";
    return {};
  }
  auto foreground = ColourNumber(words[from]);
  if (!foreground) {
    error.message = "unknown colour \"" + std::string(words[from]) + "\"";
    return {};
  }
  int background = 0;
  if (count == 3) {
    auto value = ColourNumber(words[from + 2]);
    if (!value || *value > maxBackground) {
      error.message = "background \"" + std::string(words[from + 2]) + "\" must be a colour 0 to " +
                      std::to_string(maxBackground);
      return {};
    }
    background = *value;
  }
  // "white on blue" gives 15 | 1 << 4 = 0x1F.
  return static_cast<uint8_t>(*foreground | (background << 4));
}

std::string ColourText(uint8_t foreground, uint8_t background) {
  return std::string(kColourNames[foreground & 0x0F]) + " on " + kColourNames[background & 0x0F];
}

// A character written 'c' or as its code 1..255, taken from the front of text.
std::optional<int> TakeCharacter(std::string_view& text) {
  // Looks at fixed positions, so a quoted blank, "=" or quote mark works too. Quotes matter for
  // digits: '5' is code 53, a bare 5 is code 5.
  if (text.size() >= 3 && text[0] == '\'' && text[2] == '\'') {
    int c = static_cast<uint8_t>(text[1]);
    text.remove_prefix(3);
    if (c == 0) return {};
    return c;
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  auto value = Number(text.substr(0, digits), 255);
  // An empty run of digits fails in Number, so text that begins with neither a quote form nor a
  // digit is refused here. Code 0 cannot be given a colour.
  if (!value || *value == 0) return {};
  text.remove_prefix(digits);
  return value;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && core::IsBlank(text.front())) text.remove_prefix(1);
}

std::string CharacterText(int c) {
  if (c >= 32 && c <= 126) return std::string("'") + static_cast<char>(c) + "'";
  return std::to_string(c);
}

// Collects one side's settings while lines are read. Own colours and defaults stay apart until
// Table() joins them, so the line with the default colours may come before or after those for
// single characters.
struct SideDraft {
  std::optional<chat::Geometry> window;
  uint8_t defaults;
  // Wider than a byte so that -1 differs from every colour, black on black (0) included.
  std::array<int16_t, 256> own;  // own colour byte of each character, -1 for the defaults

  explicit SideDraft(uint8_t defaultColour) : defaults(defaultColour) { own.fill(-1); }

  chat::ColourTable Table() const {
    chat::ColourTable table{};
    for (int c = 0; c <= 255; ++c)
      table[c] = (c != chat::kDefaultEntry && c != 0 && own[c] >= 0) ? static_cast<uint8_t>(kOwnColour | own[c])
                                                                : defaults;
    return table;
  }
};

bool ParseWindow(const std::vector<std::string_view>& words, chat::Geometry& window, ParseError& error) {
  if (words.size() != 4) {
    error.message = "a window is written \"left right top bottom\"";
    return false;
  }
  std::array<uint8_t, 4> values{};
  // The limit of 255 makes the cast to uint8_t exact; the real bounds of the screen are tested
  // afterwards by GeometryWithinLimits.
  for (std::size_t i = 0; i < 4; ++i) {
    auto value = Number(words[i], 255);
    if (!value) {
      error.message = "\"" + std::string(words[i]) + "\" is no number";
      return false;
    }
    values[i] = static_cast<uint8_t>(*value);
  }
  window = {values[0], values[1], values[2], values[3]};
  if (!GeometryWithinLimits(window)) {
    error.message = "a window lies within columns 1 to 80 and rows 1 to 60, left not above right, top not above bottom";
    return false;
  }
  return true;
}

struct CharacterRange {
  int first = 0, last = 0;
};

// 'c', a code, or FIRST-LAST, taken from the front of text.
std::optional<CharacterRange> TakeRange(std::string_view& text) {
  auto first = TakeCharacter(text);
  if (!first) return {};
  // Without a dash the range is the one character. Blanks around the dash are allowed, and a range
  // that runs backwards is refused.
  CharacterRange range{*first, *first};
  SkipBlanks(text);
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
    SkipBlanks(text);
    auto last = TakeCharacter(text);
    if (!last || *last < *first) return {};
    range.last = *last;
  }
  return range;
}

bool ParseDefaultColours(const std::vector<std::string_view>& words, SideDraft& side, ParseError& error) {
  // The word "default" may be left out: "= white on blue" and "= default white on blue" do the
  // same. Alone it is an error, as no colour follows.
  std::size_t from = !words.empty() && core::LowerText(words[0]) == "default" ? 1 : 0;
  if (words.size() <= from) {
    error.message = "the default colours are missing";
    return false;
  }
  auto colour = ParseColour(words, from, 15, error);
  if (!colour) return false;
  side.defaults = *colour;
  return true;
}

bool ParseOwnColours(const CharacterRange& range, const std::vector<std::string_view>& words,
                     SideDraft& side, ParseError& error) {
  // A range that merely crosses entry 27 is accepted, and the loop below leaves that entry out. A
  // line for entry 27 alone would have no effect, so it gets an error.
  if (range.first == chat::kDefaultEntry && range.last == chat::kDefaultEntry) {
    error.message = "entry 27 holds the default colours; set them with \"= default ...\"";
    return false;
  }
  // Stays -1 for "= default", which takes an own colour away again. Lines apply in order, so a
  // wide range can be set first and single characters changed after it.
  int16_t value = -1;
  if (words.size() != 1 || core::LowerText(words[0]) != "default") {
    if (words.empty()) {
      error.message = "the colour is missing";
      return false;
    }
    auto colour = ParseColour(words, 0, 7, error);
    if (!colour) return false;
    value = *colour;
  }
  for (int c = range.first; c <= range.last; ++c)
    if (c != chat::kDefaultEntry) side.own[c] = value;
  return true;
}

bool ParseClock(const std::vector<std::string_view>& words, chat::ClockField& field, ParseError& error) {
  if (words.size() == 1 && core::LowerText(words[0]) == "off") {
    field = chat::ClockField{};
    return true;
  }
  if (words.size() < 3) {
    error.message = "a clock field is written \"column row colour\" or \"off\"";
    return false;
  }
  // Zero is accepted for both, unlike in a window, because it hides the field.
  auto column = Number(words[0], 80);
  auto row = Number(words[1], chat::kChatRows);
  if (!column || !row) {
    error.message = "a clock field lies within columns 1 to 80 and rows 1 to 60 (0 hides it)";
    return false;
  }
  auto colour = ParseColour(words, 2, 15, error);
  if (!colour) return false;
  // Splits the colour byte into its halves: "70 1 white on blue" is stored as column 70, row 1,
  // foreground 15, background 1.
  field = {static_cast<uint8_t>(*column), static_cast<uint8_t>(*row), static_cast<uint8_t>(*colour & 0x0F),
           static_cast<uint8_t>(*colour >> 4)};
  return true;
}

void FormatSide(std::string& out, const char* name, const chat::Geometry& window, const chat::ColourTable& table) {
  const std::string prefix = std::string(name) + ".";
  out += prefix + "window = " + std::to_string(window.left) + " " + std::to_string(window.right) + " " +
         std::to_string(window.top) + " " + std::to_string(window.bottom) + "\n";
  const uint8_t defaults = table[chat::kDefaultEntry];
  out += prefix + "colour = default " + ColourText(defaults & 0x0F, defaults >> 4) + "\n";
  // Runs of equal own colours; entry 27 is not part of any run, so a run may
  // step over it.
  auto own = [&](int c) { return (table[c] & kOwnColour) ? table[c] & 0x7F : -1; };
  // Steps from 26 straight to 28. A run written as "20-40" is therefore read back correctly, since
  // ParseOwnColours skips 27 as well.
  auto next = [](int c) { return c + 1 == chat::kDefaultEntry ? c + 2 : c + 1; };
  for (int c = 1; c <= 255;) {
    if (c == chat::kDefaultEntry || own(c) < 0) {
      c = next(c);
      continue;
    }
    int last = c;
    while (next(last) <= 255 && own(next(last)) == own(c)) last = next(last);
    // Quoted characters are used if both ends are printable, and with them everything between.
    // Otherwise both ends are codes, as in "120-130", so the two forms are not mixed in one range.
    bool printable = c >= 32 && last <= 126;
    std::string range = printable ? CharacterText(c) : std::to_string(c);
    if (last != c) range += "-" + (printable ? CharacterText(last) : std::to_string(last));
    out += prefix + "colour " + range + " = " + ColourText(own(c) & 0x0F, own(c) >> 4) + "\n";
    // The run ended because the next entry differs, so the search goes on right there.
    c = next(last);
  }
}

}  // namespace

ScreenTextResult ParseScreenSetText(std::string_view text) {
  // Both sides start with their built-in default colours, so colour lines are optional; the
  // windows have no such value and are required.
  SideDraft sysop(chat::kSysopColour), caller(chat::kCallerColour);
  std::array<chat::ClockField, 6> clocks{};
  ScreenTextResult result;
  for (const ContentLine& content : ContentLines(text)) {
    const std::string_view line = content.text;
    // The key ends at a blank or at "=", so "sysop.window=1 80 1 10" needs no blanks around the
    // sign.
    std::size_t keyEnd = 0;
    while (keyEnd < line.size() && !core::IsBlank(line[keyEnd]) && line[keyEnd] != '=') ++keyEnd;
    const std::string key = core::LowerText(line.substr(0, keyEnd));
    std::string_view rest = line.substr(keyEnd);
    SkipBlanks(rest);
    SideDraft* side = key == "sysop.window" || key == "sysop.colour"     ? &sysop
                      : key == "caller.window" || key == "caller.colour" ? &caller
                                                                         : nullptr;
    const bool colourKey = key.ends_with(".colour");
    ParseError error;
    std::optional<CharacterRange> range;
    bool ok = true;
    // Text between a colour key and "=" names characters; without it the line sets the default
    // colours. It is read before the line is split into words, because a quoted blank would be
    // torn apart there.
    if (colourKey && side && !rest.empty() && rest.front() != '=') {
      range = TakeRange(rest);
      SkipBlanks(rest);
      if (!range) {
        ok = false;
        error.message = "characters are written 'c' or 1 to 255, a range as FIRST-LAST";
      }
    }
    if (ok && (rest.empty() || rest.front() != '=')) {
      ok = false;
      error.message = "\"=\" is missing after \"" + key + "\"";
    }
    if (ok) {
      // rest begins with "=", which the test above made sure of, so the words start one character
      // later.
      const std::vector<std::string_view> words = Words(rest.substr(1));
      if (side && !colourKey) {
        chat::Geometry window{};
        ok = ParseWindow(words, window, error);
        if (ok) side->window = window;
      } else if (side) {
        ok = range ? ParseOwnColours(*range, words, *side, error) : ParseDefaultColours(words, *side, error);
      } else if (key.starts_with("clock.")) {
        // Drops the six characters of "clock." and searches for the field. As with the other
        // settings, a repeated line replaces the earlier value.
        std::size_t index = 0;
        while (index < kClockNames.size() && key.substr(6) != kClockNames[index]) ++index;
        if (index == kClockNames.size()) {
          ok = false;
          error.message = "unknown clock field \"" + key.substr(6) + "\"";
        } else {
          ok = ParseClock(words, clocks[index], error);
        }
      } else {
        ok = false;
        error.message = "unknown setting \"" + key + "\"";
      }
    }
    if (!ok) {
      result.errorLine = content.line;
      result.error = error.message;
      return result;
    }
  }
  // A missing window belongs to no line, so errorLine is not set for this error.
  for (const auto* side : {&sysop, &caller}) {
    if (!side->window) {
      result.error = std::string(side == &sysop ? "sysop" : "caller") + ".window is missing";
      return result;
    }
  }
  chat::ScreenLayout layout;
  layout.sysopWindow = *sysop.window;
  layout.sysopColours = sysop.Table();
  layout.callerWindow = *caller.window;
  layout.callerColours = caller.Table();
  layout.clockFields = clocks;
  // Assigned last, so the returns above leave the result without a layout.
  result.layout = layout;
  return result;
}

std::string FormatScreenSetText(const chat::ScreenLayout& layout) {
  std::string out = "# Chat screen set: the two windows, their colours and the clock fields.\n";
  FormatSide(out, "sysop", layout.sysopWindow, layout.sysopColours);
  out += "\n";
  FormatSide(out, "caller", layout.callerWindow, layout.callerColours);
  out += "\n";
  for (std::size_t i = 0; i < layout.clockFields.size(); ++i) {
    const chat::ClockField& field = layout.clockFields[i];
    out += std::string("clock.") + kClockNames[i] + " = ";
    // A field at 0 0 that still has a colour is written in full, so the colour survives being read
    // back.
    if (field.column == 0 && field.row == 0 && field.foreground == 0 && field.background == 0)
      out += "off\n";
    else
      out += std::to_string(field.column) + " " + std::to_string(field.row) + " " +
             ColourText(field.foreground, field.background) + "\n";
  }
  return out;
}

}  // namespace tools
