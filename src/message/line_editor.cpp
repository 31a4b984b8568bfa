#include "message/line_editor.h"

#include <array>

#include "console/display_file.h"
#include "console/door_console.h"
#include "console/formatters.h"
#include "console/input.h"
#include "console/show_text.h"
#include "console/status_line.h"
#include "machine/multitasker.h"
#include "message/message_posting.h"
#include "records/language_table.h"

namespace {

constexpr uint8_t kBackspace = 8, kEnter = 13;
constexpr uint8_t kPromptColour = 3, kLineColour = 11, kFieldColour = 14, kFieldBackground = 1;
constexpr uint8_t kListLines = 21, kListColour = 14;
constexpr uint8_t kNumberDigits = 2;

namespace text {
constexpr uint16_t kStoring = 13, kAborted = 14, kHeading = 15, kHint = 16, kMenu = 17, kEditWhich = 18,
                   kInvalidNumber = 19, kInsertWhich = 20, kDeleteFrom = 21, kDeleteTo = 22, kAbortSure = 23,
                   kColourLine = 31, kRuler = 32;
}

// The answer letters of the menu, in the language table after yes and no.
enum MenuKey { kContinue = 2, kEdit, kInsert, kList, kDelete, kSave, kAbort };

enum class Mode { kEntering, kMenu, kFinished };

void Prompt(int n) { PutText(std::string(n < 10 ? " " : "") + " " + NumberText(n) + " > "); }

void ShowRuler() {
  showText(text::kColourLine, false);
  showText(text::kRuler, false);
}

std::string WithoutSoftReturn(const std::string& line) { return line.substr(0, line.find(softReturn)); }

// A typed line number: whether anything was typed, and the number when the
// answer is one whole (leading blanks allowed).
struct LineNumber {
  bool typed = false;
  std::optional<int> number;
};

LineNumber ReadLineNumber(uint16_t question) {
  showText(question, false);
  SetForeground(kFieldColour);
  SetBackground(kFieldBackground);
  Text<255> answer;
  EditLine(answer, kNumberDigits);
  SetBackground(0);
  PutLine("");
  LineNumber result;
  result.typed = !answer.empty();
  const std::string_view digits = answer.view().substr(std::min(answer.view().find_first_not_of(' '), answer.size()));
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
    result.number = ParseNumber(digits);
  return result;
}

bool InRange(const LineNumber& k, int n) { return k.number && *k.number >= 1 && *k.number <= n; }

void InvalidNumber(const LineNumber& k) {
  if (k.typed) showText(text::kInvalidNumber, false);
}

class LineEditor {
 public:
  std::optional<std::vector<std::string>> Run() {
    SetBackground(0);
    ClearScreen();
    DrawStatusLine();
    PutLine("");
    PutLine("");
    showText(text::kHeading, false);
    showText(text::kHint, false);
    ShowRuler();
    while (mode_ != Mode::kFinished) {
      if (mode_ == Mode::kEntering) Enter();
      else Menu();
    }
    if (!saved_) return std::nullopt;
    return std::vector<std::string>(lines_.begin() + 1, lines_.begin() + 1 + n_);
  }

 private:
  // Wraps a full line at its last blank: the word after it comes back as
  // the start of the next line, wiped from the screen. Without a wrap a
  // full line gets the soft return and the next line starts empty.
  std::string Wrap(std::string& line) {
    const std::size_t blank = line.find_last_of(' ', kMessageColumns - 1);
    if (line.size() >= kMessageColumns && line[kMessageColumns - 1] != ' ' && blank != std::string::npos) {
      const std::size_t p = blank + 1;
      std::string moved = line.substr(p, kMessageColumns - p);
      line = line.substr(0, p) + softReturn;
      PutText(std::string(kMessageColumns - p, static_cast<char>(kBackspace)));
      PutText(std::string(kMessageColumns - p, ' '));
      return moved;
    }
    if (line.size() >= kMessageColumns) line += softReturn;
    return "";
  }

  void Enter() {
    for (;;) {
      Prompt(n_);
      SetForeground(kLineColour);
      editLineInput(lines_[n_], kMessageColumns);
      if (lines_[n_].empty()) {
        --n_;
        break;
      }
      if (n_ == kMessageLines) break;
      lines_[n_ + 1] = Wrap(lines_[n_]);
      ++n_;
      SetForeground(kPromptColour);
      PutLine("");
    }
    mode_ = Mode::kMenu;
  }

  void Menu() {
    showText(text::kMenu, false);
    const auto& keys = languageTable.answerKeys;
    const uint8_t key = WaitForKeyIn(std::string(keys.begin() + kContinue, keys.begin() + kAbort + 1));
    auto is = [&](MenuKey k) { return key == static_cast<uint8_t>(keys[k]); };
    if (is(kContinue)) Continue();
    else if (is(kEdit)) Edit();
    else if (is(kInsert)) Insert();
    else if (is(kList)) List();
    else if (is(kDelete)) Delete();
    else if (is(kSave)) Save();
    else if (is(kAbort)) Abort();
  }

  void Continue() {
    if (n_ >= kMessageLines) return;
    ShowRuler();
    lines_[++n_].clear();
    mode_ = Mode::kEntering;
  }

  void Edit() {
    const LineNumber k = ReadLineNumber(text::kEditWhich);
    if (!InRange(k, n_)) return InvalidNumber(k);
    ShowRuler();
    Prompt(*k.number);
    SetForeground(kLineColour);
    Text<255> line(WithoutSoftReturn(lines_[*k.number]));
    EditLine(line, kMessageColumns);
    PutLine("");
    lines_[*k.number] = line.str();
    if (!line.empty() && line.back() == ' ') lines_[*k.number] += softReturn;
  }

  void Insert() {
    const LineNumber k = ReadLineNumber(text::kInsertWhich);
    if (!InRange(k, n_)) return InvalidNumber(k);
    if (n_ >= kMessageLines) return;
    ShowRuler();
    std::string typed;
    for (int position = *k.number;;) {
      Prompt(position);
      SetForeground(kLineColour);
      editLineInput(typed, kMessageColumns);
      SetForeground(kPromptColour);
      if (typed.empty()) break;
      for (int i = n_; i >= position; --i) lines_[i + 1] = lines_[i];
      lines_[position] = typed;
      typed = Wrap(lines_[position]);
      ++n_;
      ++position;
      PutLine("");
      if (position >= kMessageLines || n_ >= kMessageLines) break;
    }
  }

  void List() {
    if (n_ < 1) return;
    StartPaging(kListLines, kListColour);
    for (int i = 1; i <= n_ && !console.pagerStopped; ++i) {
      SetForeground(kPromptColour);
      Prompt(i);
      SetForeground(kLineColour);
      PutLine(WithoutSoftReturn(lines_[i]));
    }
    SetForeground(kPromptColour);
    StopPaging();
  }

  void Delete() {
    const LineNumber s = ReadLineNumber(text::kDeleteFrom);
    if (!InRange(s, n_)) return InvalidNumber(s);
    LineNumber e = ReadLineNumber(text::kDeleteTo);
    if (!e.typed) e.number = s.number;
    if (!e.number || *e.number < *s.number || *e.number > n_) {
      showText(text::kInvalidNumber, false);
      return;
    }
    const int from = *s.number, to = *e.number, count = to - from + 1;
    for (int i = to + 1; i <= n_; ++i) lines_[i - count] = lines_[i];
    n_ -= count;
  }

  void Save() {
    showText(text::kStoring, false);
    saved_ = true;
    mode_ = Mode::kFinished;
  }

  void Abort() {
    showText(text::kAbortSure, false);
    const char yes = languageTable.answerKeys[0], no = languageTable.answerKeys[1];
    const uint8_t key = WaitForKeyIn(std::string{yes, no});
    PutLine("");
    if (key != static_cast<uint8_t>(yes)) return;
    showText(text::kAborted, false);
    mode_ = Mode::kFinished;
  }

  std::array<std::string, kMessageLines + 2> lines_{};
  int n_ = 1;
  Mode mode_ = Mode::kEntering;
  bool saved_ = false;
};

}  // namespace

void editLineInput(std::string& line, std::size_t width) {
  PutText(line);
  width = std::max(width, line.size());
  uint8_t key = 0;
  while (line.size() < width && key != kEnter) {
    if (!KeyWaiting()) {
      ReleaseTimeSlice();
      continue;
    }
    key = GetKey();
    if (key == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        PutText("\b \b");
      }
    } else if (key != kEnter && key >= 32 && key <= 126) {
      line += static_cast<char>(key);
      PutChar(key);
    }
  }
}

std::optional<std::vector<std::string>> RunLineEditor() { return LineEditor().Run(); }
