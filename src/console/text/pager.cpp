/*
 * Writes lines to both screens and halts at a full page for a More prompt. The state lives in
 * door.console from StartPaging to StopPaging. A No answer is only recorded, so the code that
 * prints has to ask PagerStopped and end its own output.
 */
#include "console/text/pager.h"

#include <string>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "core/formatters.h"
#include "machine/multitasker.h"

namespace console {

void PutLine(DoorConsole& door, std::string_view text) {
  PutText(door, text);
  PutLineEnd(door);
}

void PutLineEnd(DoorConsole& door) {
  PutChar(door, '\r');
  PutChar(door, '\n');
  if (door.console.paging) CountLine(door);
}

void StartPaging(DoorConsole& door, uint8_t lines, uint8_t colour) {
  door.console.pagerColour = colour;
  door.console.pageLength = lines;
  door.console.pagerStopped = false;
  door.console.paging = true;
  door.console.lineCount = 0;
}

void StopPaging(DoorConsole& door) {
  door.console.paging = false;
  // Forgets a No answer too, so PagerStopped must be asked before this call.
  door.console.pagerStopped = false;
}

bool PagerStopped(const DoorConsole& door) { return door.console.pagerStopped; }

void CountLine(DoorConsole& door) {
  ++door.console.lineCount;
  if (door.console.lineCount == door.console.pageLength) MorePrompt(door);
}

void MorePrompt(DoorConsole& door) {
  const Colours before = CurrentColours(door);
  SetForeground(door, door.console.pagerColour);
  SetBackground(door, 0);

  std::string prompt(door.console.morePromptText.view());
  prompt += " (";
  prompt += core::UpperLetter(door.console.moreYesKey);
  prompt += "/";
  prompt += core::LowerLetter(door.console.moreNoKey);
  prompt += ")";
  PutText(door, prompt);

  char key = static_cast<char>(255);
  do {
    if (KeyWaiting(door))
      key = core::UpperLetter(static_cast<char>(GetKey(door)));
    else
      platform::ReleaseTimeSlice(door.host);
  } while (key != '\r' && key != door.console.moreYesKey && key != door.console.moreNoKey);
  door.console.pagerStopped = key == door.console.moreNoKey;
  door.console.lineCount = 0;

  // The 6 covers the space, two brackets, two letters and the slash added above.
  std::size_t length = door.console.morePromptText.size() + 6;
  // Steps back over the prompt, blanks it and steps back again, so the next line starts in the
  // same column.
  PutText(door, std::string(length, '\x08'));
  PutText(door, std::string(length, ' '));
  PutText(door, std::string(length, '\x08'));

  SetForeground(door, before.foreground);
  SetBackground(door, before.background);
}

}  // namespace console
