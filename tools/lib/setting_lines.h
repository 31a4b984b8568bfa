#pragma once
// The text files of the sysop tools: blank lines and comment lines (first
// non-blank character "#" or ";") are skipped. In the "name = value" files a
// value may stand in double quotes to keep blanks at its ends.
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct LineError {
  int line;
  std::string message;
};

struct SettingLine {
  int line;
  std::string name;    // trimmed
  std::string value;   // trimmed, outer quotes removed
};

// A line that holds more than blanks and is no comment, its blanks at either
// end cut, with its 1-based number.
struct ContentLine {
  int line;
  std::string_view text;
};
// Lines end at LF or CR LF.
std::vector<ContentLine> ContentLines(std::string_view text);

// Lines without "=" become errors.
std::vector<SettingLine> ReadSettingLines(std::string_view text, std::vector<LineError>& errors);

// The value as it must be written so that ReadSettingLines gives it back.
std::string QuoteIfNeeded(std::string_view value);
std::string SettingLineText(std::string_view name, std::string_view value);

// "LINE: message" lines, or "FILE:LINE: message" when the file is named.
std::string LineErrorsText(const std::vector<LineError>& errors, std::string_view file = {});

}  // namespace tools
