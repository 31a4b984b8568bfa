/*
 * A prompt borrows the bottom row of the local screen. Opening it returns the cursor and colours
 * it found, and closing needs that value to put them back, so the calls belong in pairs.
 */
#include "console/bottom_prompt.h"

#include "console/door_console.h"
#include "console/status_line.h"

namespace console {

namespace {
constexpr uint8_t kPromptColours = 0x70;   // black on light grey
}  // namespace

BottomPrompt OpenBottomPrompt(DoorConsole& door, std::string_view prompt) {
  core::TextScreen& screen = LocalScreen(door);
  const BottomPrompt before{screen.CursorX(), screen.CursorY(), door.console.currentForeground,
                            door.console.currentBackground};
  screen.SetWindow(1, door.console.screenRows, door.console.screenColumns, door.console.screenRows);
  screen.SetAttribute(kPromptColours);
  screen.ClearWindow();
  screen.Write(prompt);
  return before;
}

void CloseBottomPrompt(DoorConsole& door, const BottomPrompt& before, BottomRowAfter after) {
  core::TextScreen& screen = LocalScreen(door);
  SetLocalColour(door, before.foreground, before.background);
  // The window is still the prompt's single row, so nothing above it is cleared.
  if (after == BottomRowAfter::kCleared) screen.ClearWindow();
  // The text window returns before the cursor does, because positions count from the window's
  // corner. With 25 rows it ends at row 23.
  screen.SetWindow(1, 1, door.console.screenColumns, door.console.screenRows - 2);
  screen.GotoXY(before.column, before.row);
  DrawStatusLine(door);
}

}  // namespace console
