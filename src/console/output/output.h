#pragma once
// Output to both screens: what goes to the caller goes to the local screen
// too, unless a RemoteOnly scope is open. Output never reads keys, waits or
// logs.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text_screen.h"

namespace console {

struct DoorConsole;

// The local PC screen (the host's TextScreen).
core::TextScreen& LocalScreen(DoorConsole& door);

void TakeScreenSize(DoorConsole& door);        // screenColumns, screenRows from the local screen
[[nodiscard]] int ScreenColumns(const DoorConsole& door);
[[nodiscard]] int ScreenRows(const DoorConsole& door);
// The local text window over the whole screen, the status rows included.
void SetWholeScreenWindow(DoorConsole& door);

void PutChar(DoorConsole& door, uint8_t c);
void PutText(DoorConsole& door, std::string_view text);
void SetForeground(DoorConsole& door, uint8_t c);
void SetBackground(DoorConsole& door, uint8_t c);
void ClearScreen(DoorConsole& door);
void ClearToLineEnd(DoorConsole& door);
void MoveCursor(DoorConsole& door, uint8_t column, uint8_t row);
std::string ColourSequence(uint8_t foreground, uint8_t background);

// The colours last set for the caller.
struct Colours {
  uint8_t foreground;
  uint8_t background;
};
[[nodiscard]] Colours CurrentColours(const DoorConsole& door);
// Sets what differs from the current colours.
void SetColours(DoorConsole& door, Colours colours);
// The caller's colours taken as light grey on black without sending them,
// as before a display file that sets its own.
void AssumeDefaultColours(DoorConsole& door);

// While it lasts, output goes to the caller alone; the local screen is drawn
// otherwise (by the local renderer, or not at all).
class RemoteOnly {
 public:
  explicit RemoteOnly(DoorConsole& door);
  ~RemoteOnly();
  RemoteOnly(const RemoteOnly&) = delete;
  RemoteOnly& operator=(const RemoteOnly&) = delete;

 private:
  DoorConsole& door_;
  bool before_;
};
void SendToCallerOnly(DoorConsole& door, std::string_view text);

// The local screen alone, for the sysop's prompts and the status area.
void LocalWrite(DoorConsole& door, std::string_view text);
void LocalWriteLine(DoorConsole& door, std::string_view text);
void SetLocalColour(DoorConsole& door, uint8_t foreground, uint8_t background);

}  // namespace console
