#include "console/bottom_prompt.h"

#include "console/door_console.h"
#include "console/status_line.h"

namespace {
constexpr uint8_t kPromptColours = 0x70;   // black on light grey
}  // namespace

BottomPrompt OpenBottomPrompt(std::string_view prompt) {
  TextScreen& screen = LocalScreen();
  const BottomPrompt before{screen.CursorX(), screen.CursorY(), console.currentForeground,
                            console.currentBackground};
  screen.SetWindow(1, console.screenRows, console.screenColumns, console.screenRows);
  screen.SetAttribute(kPromptColours);
  screen.ClearWindow();
  screen.Write(prompt);
  return before;
}

void CloseBottomPrompt(const BottomPrompt& before, BottomRowAfter after) {
  TextScreen& screen = LocalScreen();
  SetLocalColour(before.foreground, before.background);
  if (after == BottomRowAfter::kCleared) screen.ClearWindow();
  screen.SetWindow(1, 1, console.screenColumns, console.screenRows - 2);
  screen.GotoXY(before.column, before.row);
  DrawStatusLine();
}
