#pragma once
// Cases of the local renderer kept as text files (tests/fixtures/render/*.txt),
// read by the unit test and written out as the fuzzer's seed inputs.
//
//   # a comment                 blank lines and comments are skipped
//   case NAME                   starts a case: empty 80x25 screen, attribute 07
//   window LEFT TOP RIGHT BOTTOM   the text window (before the first "in")
//   user NAME                   the caller's name for the macros (John Smith)
//   in TEXT                     one call of the renderer
//   sent TEXT                   the bytes for the caller since the last "sent"
//   do ACTION, ACTION...        the actions since the last "do" (none when empty)
//   row N TEXT                  screen row N, trailing blanks cut
//   cursor COLUMN ROW           relative to the window
//   attr HH                     the current attribute, in hex
//
// Checks apply to the state after the "in" lines above them. Actions left
// unchecked at the end of a case must be none. TEXT takes \e (ESC), \r, \n,
// \t, \a, \b, \\ and \xHH.
#include <string>
#include <vector>

struct RenderStep {
  enum Kind { kInput, kSent, kActions, kRow, kCursor, kAttribute } kind;
  std::string text;              // input, sent bytes, row text
  std::vector<std::string> actions;
  int first = 0, second = 0;     // row number; column and row; attribute
  std::string where;             // file:line
};

struct RenderCase {
  std::string name;
  std::string where;
  std::string userName = "John Smith";
  int window[4] = {1, 1, 80, 25};
  std::vector<RenderStep> steps;
};

// Every case of every .txt file in the directory, files in name order.
// Throws std::runtime_error naming the file and line of a malformed line.
[[nodiscard]] std::vector<RenderCase> ReadRenderCases(const std::string& directory);
