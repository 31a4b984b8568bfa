/*
 * Lets the caller type and rework a message in memory and gives back its lines, or nothing after
 * an abort. LineEditor::Run switches between typing (Enter) and the menu through mode_ until Save
 * or Abort finishes it. The commands share lines_, numbered from 1, and n_, the last line in use.
 * A line closed with softReturn runs on into the next one, while a line without it ends there;
 * AddEditorLines relies on this mark when the message is posted.
 */
#include "message/line_editor.h"

#include <array>
#include <string>

#include "console/keys/input.h"
#include "console/keys/key_waits.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/edit_line.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "core/formatters.h"
#include "machine/multitasker.h"
#include "message/message_posting.h"
#include "core/key_codes.h"
#include "records/language_table.h"

namespace message {

namespace {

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

void Prompt(console::DoorConsole& door, int n) { PutText(door, std::string(n < 10 ? " " : "") + " " + core::NumberText(n) + " > "); }

void ShowRuler(console::DoorConsole& door) {
  showText(door, text::kColourLine, false);
  showText(door, text::kRuler, false);
}

// Without a soft return find gives npos, and substr then returns the whole line.
std::string WithoutSoftReturn(const std::string& line) { return line.substr(0, line.find(softReturn)); }

// A typed line number: whether anything was typed, and the number when the
// answer is one whole (leading blanks allowed).
struct LineNumber {
  bool typed = false;
  std::optional<int> number;
};

LineNumber ReadLineNumber(console::DoorConsole& door, uint16_t question) {
  showText(door, question, false);
  SetForeground(door, kFieldColour);
  SetBackground(door, kFieldBackground);
  core::Text<255> answer;
  EditLine(door, answer, kNumberDigits);
  SetBackground(door, 0);
  PutLine(door, "");
  LineNumber result;
  // Kept apart from number so that an empty answer can be told from a wrong one: InvalidNumber
  // stays silent on the first, and Delete takes it as a default.
  result.typed = !answer.empty();
  // An answer of blanks only gives npos here; the min turns that into an empty view where substr
  // would throw. " 7" gives 7, while "7 " counts as typed but has no number.
  const std::string_view digits = answer.view().substr(std::min(answer.view().find_first_not_of(' '), answer.size()));
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
    result.number = core::ParseNumber(digits);
  return result;
}

// With n 0 no number fits, so Edit, Insert and Delete change nothing in an empty message.
bool InRange(const LineNumber& k, int n) { return k.number && *k.number >= 1 && *k.number <= n; }

void InvalidNumber(console::DoorConsole& door, const LineNumber& k) {
  if (k.typed) showText(door, text::kInvalidNumber, false);
}

class LineEditor {
 public:
  std::optional<std::vector<std::string>> Run(console::DoorConsole& door) {
    SetBackground(door, 0);
    ClearScreen(door);
    DrawStatusLine(door);
    PutLine(door, "");
    PutLine(door, "");
    showText(door, text::kHeading, false);
    showText(door, text::kHint, false);
    ShowRuler(door);
    while (mode_ != Mode::kFinished) {
      if (mode_ == Mode::kEntering) Enter(door);
      else Menu(door);
    }
    if (!saved_) return std::nullopt;
    // Slot 0 is left out. After saving with n_ 0 this is an empty vector, which the caller can
    // tell from the nullopt of an abort.
    return std::vector<std::string>(lines_.begin() + 1, lines_.begin() + 1 + n_);
  }

 private:
  // Wraps a full line at its last blank: the word after it comes back as
  // the start of the next line, wiped from the screen. Without a wrap a
  // full line gets the soft return and the next line starts empty.
  std::string Wrap(console::DoorConsole& door, std::string& line) {
    // Only columns 1 to 70 are searched. With the last blank at index 64, p is 65: the line keeps
    // 65 characters and the soft return, and the 5 characters behind the blank move on. A blank in
    // column 70 or a line with no blank moves nothing.
    const std::size_t blank = line.find_last_of(' ', kMessageColumns - 1);
    if (line.size() >= kMessageColumns && line[kMessageColumns - 1] != ' ' && blank != std::string::npos) {
      const std::size_t p = blank + 1;
      std::string moved = line.substr(p, kMessageColumns - p);
      line = line.substr(0, p) + softReturn;
      // Steps back over the moved word, then overwrites it with blanks.
      PutText(door, std::string(kMessageColumns - p, static_cast<char>(core::kBackspace)));
      PutText(door, std::string(kMessageColumns - p, ' '));
      return moved;
    }
    // A line shorter than 70 columns was ended with Enter and gets no mark, so it stays a line of
    // its own.
    if (line.size() >= kMessageColumns) line += softReturn;
    return "";
  }

  // Each line, the last one too (empty, or line 80), is closed with the
  // prompt colour and a line end before the next prompt or the menu.
  void Enter(console::DoorConsole& door) {
    for (bool finished = false; !finished;) {
      Prompt(door, n_);
      SetForeground(door, kLineColour);
      // The line may already hold the word wrapped from the one before; it is shown and can be
      // edited like typed text.
      editLineInput(door, lines_[n_], kMessageColumns);
      if (lines_[n_].empty()) {
        // The empty line that ends typing is not counted. If the first line is empty, n_ becomes
        // 0.
        --n_;
        finished = true;
      } else if (n_ == kMessageLines) {
        finished = true;
      } else {
        lines_[n_ + 1] = Wrap(door, lines_[n_]);
        ++n_;
      }
      SetForeground(door, kPromptColour);
      PutLine(door, "");
    }
    mode_ = Mode::kMenu;
  }

  void Menu(console::DoorConsole& door) {
    showText(door, text::kMenu, false);
    const auto& keys = records::languageTable.answerKeys;
    // The range runs from the continue letter up to and including the abort letter, hence the + 1;
    // yes and no stand before it.
    const uint8_t key = WaitForKeyIn(door, std::string(keys.begin() + kContinue, keys.begin() + kAbort + 1));
    auto is = [&](MenuKey k) { return key == static_cast<uint8_t>(keys[k]); };
    if (is(kContinue)) Continue(door);
    else if (is(kEdit)) Edit(door);
    else if (is(kInsert)) Insert(door);
    else if (is(kList)) List(door);
    else if (is(kDelete)) Delete(door);
    else if (is(kSave)) Save(door);
    else if (is(kAbort)) Abort(door);
  }

  void Continue(console::DoorConsole& door) {
    if (n_ >= kMessageLines) return;
    ShowRuler(door);
    // Delete leaves old text behind the last line, so the new line must be cleared or that text
    // would show up in it.
    lines_[++n_].clear();
    mode_ = Mode::kEntering;
  }

  void Edit(console::DoorConsole& door) {
    const LineNumber k = ReadLineNumber(door, text::kEditWhich);
    if (!InRange(k, n_)) return InvalidNumber(door, k);
    ShowRuler(door);
    Prompt(door, *k.number);
    SetForeground(door, kLineColour);
    core::Text<255> line(WithoutSoftReturn(lines_[*k.number]));
    EditLine(door, line, kMessageColumns);
    PutLine(door, "");
    // A typed 8Dh would read as a soft return and cut the line when posted.
    lines_[*k.number] = line.str();
    std::erase(lines_[*k.number], softReturn);
    // A wrapped line ends in a blank before its soft return, so a blank at the end of the edited
    // line is what joins it to the next. Without one the line now ends there.
    if (!line.empty() && line.back() == ' ') lines_[*k.number] += softReturn;
  }

  void Insert(console::DoorConsole& door) {
    const LineNumber k = ReadLineNumber(door, text::kInsertWhich);
    if (!InRange(k, n_)) return InvalidNumber(door, k);
    if (n_ >= kMessageLines) return;
    ShowRuler(door);
    std::string typed;
    // Each pass puts one line before the old line at position and moves on by one. Text that Wrap
    // carries over starts the next inserted line; an empty line ends the insertion.
    for (int position = *k.number;;) {
      Prompt(door, position);
      SetForeground(door, kLineColour);
      editLineInput(door, typed, kMessageColumns);
      SetForeground(door, kPromptColour);
      if (typed.empty()) break;
      // Runs from the end so that no line is overwritten before it is copied: inserting at 2 of 3
      // lines moves 3 to 4, then 2 to 3. As n_ is below 80 here, i + 1 stays within 80.
      for (int i = n_; i >= position; --i) lines_[i + 1] = lines_[i];
      lines_[position] = typed;
      typed = Wrap(door, lines_[position]);
      ++n_;
      ++position;
      PutLine(door, "");
      if (position >= kMessageLines || n_ >= kMessageLines) break;
    }
  }

  void List(console::DoorConsole& door) {
    if (n_ < 1) return;
    StartPaging(door, kListLines, kListColour);
    for (int i = 1; i <= n_ && !PagerStopped(door); ++i) {
      SetForeground(door, kPromptColour);
      Prompt(door, i);
      SetForeground(door, kLineColour);
      PutLine(door, WithoutSoftReturn(lines_[i]));
    }
    SetForeground(door, kPromptColour);
    // Reached after a full list and after one the caller stopped, so each StartPaging has its
    // StopPaging.
    StopPaging(door);
  }

  void Delete(console::DoorConsole& door) {
    const LineNumber s = ReadLineNumber(door, text::kDeleteFrom);
    if (!InRange(s, n_)) return InvalidNumber(door, s);
    LineNumber e = ReadLineNumber(door, text::kDeleteTo);
    // An empty second answer deletes just the first line named.
    if (!e.typed) e.number = s.number;
    if (!e.number || *e.number < *s.number || *e.number > n_) {
      showText(door, text::kInvalidNumber, false);
      return;
    }
    const int from = *s.number, to = *e.number, count = to - from + 1;
    // Runs upwards so that each line is copied before its slot is reused. Deleting 3 to 5 of 10
    // lines makes count 3, moves 6 to 10 down to 3 to 7 and leaves n_ at 7.
    for (int i = to + 1; i <= n_; ++i) lines_[i - count] = lines_[i];
    n_ -= count;
  }

  void Save(console::DoorConsole& door) {
    showText(door, text::kStoring, false);
    saved_ = true;
    mode_ = Mode::kFinished;
  }

  void Abort(console::DoorConsole& door) {
    showText(door, text::kAbortSure, false);
    const char yes = records::languageTable.answerKeys[0], no = records::languageTable.answerKeys[1];
    const uint8_t key = WaitForKeyIn(door, std::string{yes, no});
    PutLine(door, "");
    // mode_ is still kMenu, so any answer but yes leads back to the menu with the text kept.
    if (key != static_cast<uint8_t>(yes)) return;
    showText(door, text::kAborted, false);
    mode_ = Mode::kFinished;
  }

  // Slot 0 stays unused, so the number shown to the caller is the index.
  std::array<std::string, kMessageLines + 2> lines_{};
  // While typing, the line being typed; in the menu, the number of finished lines, which may be 0.
  int n_ = 1;
  Mode mode_ = Mode::kEntering;
  bool saved_ = false;
};

}  // namespace

void editLineInput(console::DoorConsole& door, std::string& line, std::size_t width) {
  PutText(door, line);
  width = std::max(width, line.size());
  uint8_t key = 0;
  // A line that is already full returns at once without waiting for a key.
  while (line.size() < width && key != core::kEnter) {
    if (!KeyWaiting(door)) {
      // No key is waiting, so the time slice is given up instead of spinning on the poll.
      ReleaseTimeSlice(door.host);
      continue;
    }
    key = GetKey(door);
    if (key == core::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // Back, blank over the character, and back again: a backspace alone would leave it on the
        // screen.
        PutText(door, "\b \b");
      }
    } else if (key != core::kEnter && key >= 32 && key <= 126) {
      // With 126 as the upper limit a typed character can never be the soft return 8Dh.
      line += static_cast<char>(key);
      PutChar(door, key);
    }
  }
}

std::optional<std::vector<std::string>> RunLineEditor(console::DoorConsole& door) { return LineEditor().Run(door); }

}  // namespace message
