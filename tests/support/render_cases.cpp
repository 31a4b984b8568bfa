/*
 * Turns the text files of render cases into one list of cases and steps. ReadRenderCases gathers
 * the .txt files and hands each to ReadFile, which appends to the shared list: a "case" line opens
 * an entry, and the lines after it go to the last entry. Decode, Numbers and Actions turn the rest
 * of a line into bytes, integers and action names. The first malformed line ends the whole reading
 * with an exception from Fail.
 */
#include "support/render_cases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/hex_digit.h"

namespace {
// Being noreturn, it lets the callers go on after a check as if the check had held.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::string Decode(std::string_view text, const std::string& where) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) Fail(where, "a lone \\ at the end");
    switch (text[i]) {
      case 'e': bytes += '\x1B'; break;
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'a': bytes += '\a'; break;
      case 'b': bytes += '\b'; break;
      case '\\': bytes += '\\'; break;
      case 'x': {
        // Both digits must lie inside the text: in "\x4" the index i + 2 is past the end, so both
        // values become -1 and the line fails. "\x41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 2 < text.size() ? core::HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? core::HexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) Fail(where, "\\x needs two hex digits");
        bytes += static_cast<char>(high * 16 + low);
        // The loop's own ++i then steps past the second digit.
        i += 2;
        break;
      }
      default: Fail(where, std::string("unknown escape \\") + text[i]);
    }
  }
  return bytes;
}

std::vector<int> Numbers(std::string_view text, std::size_t count, int base, const std::string& where) {
  std::istringstream in{std::string(text)};
  std::vector<int> numbers;
  int n;
  while (in >> (base == 16 ? std::hex : std::dec) >> n) numbers.push_back(n);
  // Reading stops at the first thing that is no number. Without the eof test "12x" would pass as
  // the single number 12. Trailing blanks do no harm, as the last attempt skips them and meets the
  // end.
  if (numbers.size() != count || !in.eof()) Fail(where, "expected " + std::to_string(count) + " numbers");
  return numbers;
}

// An empty text gives an empty list, so a bare "do" stands for no actions. A comma separates only
// with a blank after it: "line, tone 500" gives two actions, "line,x" one.
std::vector<std::string> Actions(std::string_view text) {
  std::vector<std::string> actions;
  while (!text.empty()) {
    std::size_t comma = text.find(", ");
    actions.emplace_back(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
  }
  return actions;
}

void ReadFile(const std::filesystem::path& path, std::vector<RenderCase>& cases) {
  std::ifstream file(path);
  if (!file) Fail(path.string(), "cannot be read");
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string where = path.filename().string() + ":" + std::to_string(number);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string keyword = line.substr(0, blank);
    // A view into line, good until the next getline; whatever a case or step keeps of it is a
    // copy.
    const std::string_view rest = blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank + 1);
    if (keyword == "case") {
      RenderCase c;
      c.name = rest;
      c.where = where;
      cases.push_back(std::move(c));
      continue;
    }
    if (cases.empty()) Fail(where, "a line before the first case");
    RenderCase& c = cases.back();
    RenderStep step{RenderStep::kInput, {}, {}, 0, 0, where};
    if (keyword == "window" || keyword == "user") {
      // The window and the name hold for the whole case, so they may not change once a step is
      // recorded.
      if (!c.steps.empty()) Fail(where, keyword + " after the first step");
      if (keyword == "user") {
        c.userName = Decode(rest, where);
      } else {
        std::vector<int> w = Numbers(rest, 4, 10, where);
        std::copy(w.begin(), w.end(), c.window);
      }
      continue;
    }
    if (keyword == "in") {
      step.text = Decode(rest, where);
    } else if (keyword == "sent") {
      step.kind = RenderStep::kSent;
      step.text = Decode(rest, where);
    } else if (keyword == "do") {
      step.kind = RenderStep::kActions;
      step.actions = Actions(rest);
    } else if (keyword == "row") {
      step.kind = RenderStep::kRow;
      const std::size_t end = rest.find(' ');
      // Numbers has thrown unless it found exactly one, so [0] exists.
      step.first = Numbers(rest.substr(0, end), 1, 10, where)[0];
      step.text = end == std::string_view::npos ? std::string() : Decode(rest.substr(end + 1), where);
    } else if (keyword == "cursor") {
      step.kind = RenderStep::kCursor;
      std::vector<int> at = Numbers(rest, 2, 10, where);
      step.first = at[0];
      step.second = at[1];
    } else if (keyword == "attr") {
      step.kind = RenderStep::kAttribute;
      step.first = Numbers(rest, 1, 16, where)[0];
    } else {
      Fail(where, "unknown line \"" + keyword + "\"");
    }
    c.steps.push_back(std::move(step));
  }
}
}  // namespace

std::vector<RenderCase> ReadRenderCases(const std::string& directory) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // directory_iterator gives the entries in no set order; sorting keeps the order of the cases the
  // same on each run.
  std::sort(files.begin(), files.end());
  std::vector<RenderCase> cases;
  for (const auto& path : files) ReadFile(path, cases);
  // An empty list is an error, since a test looping over it would pass without checking anything.
  if (cases.empty()) throw std::runtime_error(directory + ": no render cases");
  return cases;
}
