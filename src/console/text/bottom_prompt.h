#pragma once
// A one-line question on the bottom row of the local screen.
#include <cstdint>
#include <string_view>

namespace console {

struct DoorConsole;

// What the screen looked like before the question.
struct BottomPrompt {
  int column, row;
  uint8_t foreground, background;
};

// Remembers the colours and the cursor, makes the bottom row the window,
// black on light grey, clears it and writes the prompt; the answer is then
// edited there.
BottomPrompt OpenBottomPrompt(DoorConsole& door, std::string_view prompt);

// Whether the bottom row is cleared, in the restored colours, before the
// screen is put back.
enum class BottomRowAfter { kKept, kCleared };

// Puts the window back to rows 1 to screen rows - 2, restores the colours and
// the cursor and redraws the status line.
void CloseBottomPrompt(DoorConsole& door, const BottomPrompt& before, BottomRowAfter after);

}  // namespace console
