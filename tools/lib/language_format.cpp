/*
 * Converts a language table to numbered text lines and back, with control bytes shown as escapes
 * in braces. EncodeTextEscapes and DecodeTextEscapes translate a single text; EscapeBytes knows
 * the escapes that decoding accepts, and the encoder writes forms from that same set.
 * ParseLanguageText takes lines from ReadSettingLines, decodes their values and collects errors by
 * line number, so one run reports several mistakes. FormatLanguageText writes a purpose comment
 * above each numbered text and ends with the answer keys.
 */
#include "lib/language_format.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/formatters.h"
#include "core/hex_digit.h"

namespace tools {

namespace {

constexpr char kColourCode = 0x03;
constexpr char kMacroCode = 0x13;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

struct Macro {
  std::string_view name;
  char letter;
};
// The names must be in lower case, because EscapeBytes compares them with the lowered input. The
// letter is the byte that follows kMacroCode in the table's text.
constexpr std::array<Macro, 5> kMacros = {{
    {"sysop", '1'}, {"user", '2'}, {"first", '3'}, {"version", 'V'}, {"banner", 'C'}}};

// Indexed by text number. A missing entry would still compile and leave the last purpose empty, so
// the list has to grow with kTextCount.
constexpr std::array<std::string_view, records::kTextCount> kTextPurposes = {
    "directory of the \"@\" screen files",
    "idle warning", "idle warning, second time",
    "the sysop shells to DOS", "the sysop is back from DOS",
    "chat screen help line", "chat starts", "chat ends",
    "the sysop sends a file", "the sysop receives a file", "the sysop shows a file",
    "(not shown)", "full-screen editor starts", "message stored", "message aborted",
    "line editor: title", "line editor: how to end", "line editor: command menu",
    "line editor: edit which line", "line editor: bad line number",
    "line editor: insert before which line", "line editor: delete from",
    "line editor: delete to", "line editor: really abort",
    "page: sysop not available", "page: offer a message", "page: press Enter",
    "page: guest's name", "page: reason", "page: paging", "page: reason too short",
    "line editor: before the ruler", "line editor: the ruler",
    "start of every page", "the language's own name"};

constexpr std::string_view kIntroduction =
    "# Texts of the sysop chat door, the text form of a language file (NAME.KVL).\n"
    "# Make the door's file with:  kvlang text2kvl THIS-FILE NAME.KVL\n"
    "#\n"
    "# One \"NN = text\" line per text, NN from 0 to 34; lines beginning with # or ;\n"
    "# are comments; a text left out is empty. Put a text in double quotes to\n"
    "# keep blanks at its ends. A text holds at most 80 characters, counted after\n"
    "# the escapes below are turned into the bytes they stand for:\n"
    "#   |          a line end (stays as it is)\n"
    "#   {F0}       a colour: foreground 0-F, then background 0-7 (3 bytes)\n"
    "#   {sysop} {user} {first} {version} {banner}\n"
    "#              the sysop's name, the caller's name, the caller's first name,\n"
    "#              the version, the banner line (2 bytes each)\n"
    "#   {^S}       a control character by its letter (Ctrl-S here)\n"
    "#   {$CD}      any byte by its hexadecimal code (code page 437)\n"
    "#   {{         a \"{\"\n"
    "# Text 0 is the directory of the screen files; a text beginning with \"@\"\n"
    "# names a screen file in it that is shown instead. Text 34 is the\n"
    "# language's name, by which /LANG and CHATLANG. find the file.\n"
    "#\n"
    "# keys = the nine answer letters in upper case: yes, no, then the line\n"
    "# editor's Continue, Edit, Insert, List, Delete, Save and Abort.\n";

bool IsColourPair(char foreground, char background) {
  return core::HexDigitValue(foreground) >= 0 && background >= '0' && background <= '7';
}

// The bytes of one escape (the text between the braces), or nothing.
std::optional<std::string> EscapeBytes(std::string_view name) {
  // The two digits stay characters: "F0" becomes byte 3, 'F', '0'. That makes the three bytes
  // which EncodeTextEscapes looks for.
  if (name.size() == 2 && IsColourPair(name[0], name[1])) return std::string{kColourCode, name[0], name[1]};
  for (const Macro& macro : kMacros)
    if (core::LowerText(name) == macro.name) return std::string{kMacroCode, macro.letter};
  if (name.size() == 2 && name[0] == '^') {
    char letter = core::UpperText(name.substr(1))[0];
    // Maps 'A' to '_' onto 1 to 31: "^S" is 0x53 - 0x40 = 0x13. "^@" is outside the range, so a
    // zero byte has to be written as "$00".
    if (letter >= 'A' && letter <= '_') return std::string(1, static_cast<char>(letter - '@'));
  }
  if (name.size() == 3 && name[0] == '$' && core::HexDigitValue(name[1]) >= 0 && core::HexDigitValue(name[2]) >= 0)
    return std::string(1, static_cast<char>(core::HexDigitValue(name[1]) * 16 + core::HexDigitValue(name[2])));
  return std::nullopt;
}

std::string HexByte(uint8_t byte) {
  return std::string("{$") + kHexDigits[byte >> 4] + kHexDigits[byte & 0x0F] + "}";
}

std::string KeysError() { return "keys must be nine letters: yes, no, C, E, I, L, D, S, A"; }

}  // namespace

// On an error the bytes decoded so far stay in the result, so callers test error first.
DecodedText DecodeTextEscapes(std::string_view text) {
  DecodedText result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      result.bytes += text[i];
      continue;
    }
    // Must come before the search for "}", or "{{" would be taken for the start of an escape. A
    // lone "}" needs no escape and passes as it is.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      result.bytes += '{';
      ++i;
      continue;
    }
    std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) {
      result.error = "\"{\" without \"}\" (write {{ for a \"{\")";
      return result;
    }
    std::string_view name = text.substr(i + 1, close - i - 1);
    auto bytes = EscapeBytes(name);
    if (!bytes) {
      result.error = "unknown escape {" + std::string(name) + "}";
      return result;
    }
    result.bytes += *bytes;
    // Leaves i on the closing brace; the loop's increment then moves past it.
    i = close;
  }
  return result;
}

// The reverse of DecodeTextEscapes. Sequences with a meaning are tried first; their lead bytes
// fall through to the "{^C}" and "{^S}" forms when what follows does not fit, as at the end of a
// text.
std::string EncodeTextEscapes(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    auto byte = static_cast<uint8_t>(c);
    if (c == kColourCode && i + 2 < bytes.size() && IsColourPair(bytes[i + 1], bytes[i + 2])) {
      text += "{" + std::string(bytes.substr(i + 1, 2)) + "}";
      i += 2;
      continue;
    }
    if (c == kMacroCode && i + 1 < bytes.size()) {
      const Macro* found = nullptr;
      for (const Macro& macro : kMacros)
        if (bytes[i + 1] == macro.letter) found = &macro;
      if (found) {
        text += "{" + std::string(found->name) + "}";
        ++i;
        continue;
      }
    }
    // Zero and bytes from 7F up take the hexadecimal form, since "{^X}" reaches just 1 to 31.
    if (c == '{')
      text += "{{";
    else if (byte >= 0x01 && byte < 0x20)
      text += std::string("{^") + static_cast<char>(byte + '@') + "}";
    else if (byte == 0 || byte >= 0x7F)
      text += HexByte(byte);
    else
      text += c;
  }
  return text;
}

LanguageText ParseLanguageText(std::string_view text) {
  LanguageText result;
  // The keys start from the built-in table, so a text without a "keys" line still yields nine
  // usable answers.
  result.table.answerKeys = session::BuiltInLanguageTable().answerKeys;
  std::vector<SettingLine> lines = ReadSettingLines(text, result.errors);
  std::array<int, records::kTextCount> seenOn{};
  int keysOn = 0;
  for (const SettingLine& line : lines) {
    auto fail = [&](std::string message) { result.errors.push_back({line.line, std::move(message)}); };
    if (core::LowerText(line.name) == "keys") {
      if (keysOn) {
        fail("keys are already set on line " + std::to_string(keysOn));
        continue;
      }
      // Noted before the value is checked, so a second "keys" line is reported as a repeat even if
      // the first was refused.
      keysOn = line.line;
      DecodedText keys = DecodeTextEscapes(line.value);
      // The length is compared after decoding, and must match exactly because the copy below
      // writes that many bytes into a fixed array.
      if (!keys.error.empty() || keys.bytes.size() != result.table.answerKeys.size()) {
        fail(keys.error.empty() ? KeysError() : keys.error);
        continue;
      }
      keys.bytes = core::UpperText(keys.bytes);
      std::copy(keys.bytes.begin(), keys.bytes.end(), result.table.answerKeys.begin());
      continue;
    }
    // One or two digits only, so std::stoi cannot throw, and "7" and "07" name the same text.
    // Other names become -1 and fail the range test below.
    bool digits = !line.name.empty() && line.name.size() <= 2 &&
                  line.name.find_first_not_of("0123456789") == std::string::npos;
    int number = digits ? std::stoi(line.name) : -1;
    if (number < 0 || number >= records::kTextCount) {
      fail("expected a text number 0 to 34 or \"keys\", not \"" + line.name + "\"");
      continue;
    }
    // Zero means not seen yet. As with the keys, the number is noted before its text is checked.
    if (seenOn[number]) {
      fail("text " + std::to_string(number) + " is already set on line " + std::to_string(seenOn[number]));
      continue;
    }
    seenOn[number] = line.line;
    DecodedText decoded = DecodeTextEscapes(line.value);
    if (!decoded.error.empty()) {
      fail(decoded.error);
    } else if (decoded.bytes.size() > core::Text<80>::capacity()) {
      fail("text " + std::to_string(number) + " is " + std::to_string(decoded.bytes.size()) +
           " characters long, at most 80 fit");
    } else {
      result.table.texts[number] = decoded.bytes;
    }
  }
  // ReadSettingLines put its errors in first, so they are merged here with those found in the
  // loop.
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const LineError& a, const LineError& b) { return a.line < b.line; });
  return result;
}

std::string FormatLanguageText(const records::LanguageTable& table) {
  std::string text(kIntroduction);
  for (int n = 0; n < records::kTextCount; ++n) {
    std::string number = core::TwoDigits(static_cast<uint16_t>(n));
    text += "\n# " + std::string(kTextPurposes[n]) + "\n" +
            SettingLineText(number, EncodeTextEscapes(table.texts[n]));
  }
  // The keys are a plain array of characters, so the length is given and no terminating zero is
  // expected.
  text += "\n" + SettingLineText("keys", EncodeTextEscapes(std::string_view(table.answerKeys.data(), 9)));
  return text;
}

}  // namespace tools
