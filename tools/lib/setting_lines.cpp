/*
 * Turns the text of a settings file into numbered name and value pairs and writes such lines back.
 * ContentLines cuts the text and drops what holds no setting; ReadSettingLines splits and unquotes
 * what is left. ContentLines returns views into the caller's text, which must outlive them, while
 * ReadSettingLines copies into strings.
 */
#include "lib/setting_lines.h"

#include "core/formatters.h"

namespace tools {

namespace {

bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

}  // namespace

std::vector<ContentLine> ContentLines(std::string_view text) {
  std::vector<ContentLine> lines;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF takes the rest of the text, which ends the loop. Skipped lines are
    // counted too, so the numbers match the file.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = core::TrimBlanks(line);
    if (content.empty() || content.front() == '#' || content.front() == ';') continue;
    lines.push_back({number, content});
  }
  return lines;
}

std::vector<SettingLine> ReadSettingLines(std::string_view text, std::vector<LineError>& errors) {
  std::vector<SettingLine> lines;
  for (const ContentLine& content : ContentLines(text)) {
    // The first "=" splits, so "a = b = c" gives the name "a" and the value "b = c".
    std::size_t equals = content.text.find('=');
    if (equals == std::string_view::npos) {
      errors.push_back({content.line, "expected \"name = value\""});
      continue;
    }
    std::string_view value = core::TrimBlanks(content.text.substr(equals + 1));
    if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
    lines.push_back({content.line, std::string(core::TrimBlanks(content.text.substr(0, equals))), std::string(value)});
  }
  return lines;
}

std::string QuoteIfNeeded(std::string_view value) {
  // A value with outer quotes of its own gets a second pair, because reading takes one pair off.
  bool needed = !value.empty() && (core::IsBlank(value.front()) || core::IsBlank(value.back()) || IsQuoted(value));
  return needed ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string SettingLineText(std::string_view name, std::string_view value) {
  std::string line(name);
  line += " =";
  if (!value.empty()) line += " " + QuoteIfNeeded(value);
  return line + "\n";
}

std::string LineErrorsText(const std::vector<LineError>& errors, std::string_view file) {
  const std::string prefix = file.empty() ? "" : std::string(file) + ":";
  std::string text;
  for (const LineError& error : errors) text += prefix + std::to_string(error.line) + ": " + error.message + "\n";
  return text;
}

}  // namespace tools
