/*
 * Borrows the bottom row of the local screen for a question and gives it back. The record returned
 * on opening has to be handed to the closing call, which takes the cursor and colours from it.
 */
#include "console/text/bottom_prompt.h"

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/status_line.h"

namespace console {

namespace {
constexpr uint8_t kPromptColours = 0x70;   // black on light grey
}  // namespace

BottomPrompt OpenBottomPrompt(DoorConsole& door, std::string_view prompt) {
  core::TextScreen& screen = LocalScreen(door);
  const BottomPrompt before{screen.CursorX(), screen.CursorY(), door.console.currentForeground,
                            door.console.currentBackground};
  screen.SetWindow(1, ScreenRows(door), ScreenColumns(door), ScreenRows(door));
  screen.SetAttribute(kPromptColours);
  screen.ClearWindow();
  screen.Write(prompt);
  return before;
}

void CloseBottomPrompt(DoorConsole& door, const BottomPrompt& before, BottomRowAfter after) {
  core::TextScreen& screen = LocalScreen(door);
  // The colours come back first, so a cleared row takes them and not the prompt's grey.
  SetLocalColour(door, before.foreground, before.background);
  if (after == BottomRowAfter::kCleared) screen.ClearWindow();
  SetWindowAboveStatus(door);
  screen.GotoXY(before.column, before.row);
  // Runs last, because it saves and restores the cursor just placed.
  DrawStatusLine(door);
}

}  // namespace console
