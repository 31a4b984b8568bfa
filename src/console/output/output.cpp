/*
 * Sends text, colours and cursor moves to the caller's line and shows them on the local screen as
 * well. Plain output goes through SendByte or SendBytes first and is then drawn locally unless
 * remoteOnly is set. Colour, clear and ANSI cursor calls change the local screen directly and send
 * the matching escape sequence under a RemoteOnly scope, so the sequence itself is not drawn. The
 * colours last set are kept in door.console, and later colour sequences are built from them.
 */
#include "console/output/output.h"

#include <array>
#include <string>

#include "console/output/door_console.h"
#include "console/output/remote_link.h"
#include "core/key_codes.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace console {

namespace {
constexpr std::array<const char*, 16> kForegroundTexts = {
    "[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
    "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"};
constexpr std::array<const char*, 8> kBackgroundTexts = {
    ";40m", ";44m", ";42m", ";46m", ";41m", ";45m", ";43m", ";47m"};
}  // namespace

core::TextScreen& LocalScreen(DoorConsole& door) { return *door.host.screen; }

void TakeScreenSize(DoorConsole& door) {
  // The size is read from the window's right and bottom edges, so the window must cover the whole
  // screen at this moment; a smaller one would be taken for the screen.
  const core::TextScreen& screen = LocalScreen(door);
  door.console.screenColumns = static_cast<uint8_t>(screen.WindowRight());
  door.console.screenRows = static_cast<uint8_t>(screen.WindowBottom());
}

int ScreenColumns(const DoorConsole& door) { return door.console.screenColumns; }
int ScreenRows(const DoorConsole& door) { return door.console.screenRows; }

void SetWholeScreenWindow(DoorConsole& door) {
  LocalScreen(door).SetWindow(1, 1, door.console.screenColumns, door.console.screenRows);
}

// The earlier value is kept so that scopes nest: when an inner one ends inside an outer one,
// output still goes to the caller alone.
RemoteOnly::RemoteOnly(DoorConsole& door) : door_(door), before_(door.console.remoteOnly) {
  door.console.remoteOnly = true;
}

RemoteOnly::~RemoteOnly() { door_.console.remoteOnly = before_; }

void SendToCallerOnly(DoorConsole& door, std::string_view text) {
  RemoteOnly callerOnly(door);
  PutText(door, text);
}

void PutChar(DoorConsole& door, uint8_t c) {
  SendByte(door, c);
  if (!door.console.remoteOnly) LocalScreen(door).Write(c);
}

void PutText(DoorConsole& door, std::string_view text) {
  SendBytes(door, text);
  if (!door.console.remoteOnly) LocalScreen(door).Write(text);
}

// Foreground 12 on background 1 gives ESC and then [1;31;44m. The masks keep both indexes inside
// the tables, so a background of 8 reads as 0.
std::string ColourSequence(uint8_t foreground, uint8_t background) {
  std::string sequence(1, core::kEscape);
  sequence += kForegroundTexts[foreground & 0x0F];
  sequence += kBackgroundTexts[background & 0x07];
  return sequence;
}

void SetForeground(DoorConsole& door, uint8_t c) {
  if (c >= 16 || !records::callerInfo.ansi) return;
  core::TextScreen& screen = LocalScreen(door);
  // The mask 0x70 keeps the background but drops the old foreground and the blink bit: 0x9F with c
  // = 4 becomes 0x14.
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x70) | c));
  door.console.currentForeground = c;
  std::string sequence = c < 8 ? std::string("\x1B[0m") : std::string();
  sequence += ColourSequence(c, door.console.currentBackground);
  SendToCallerOnly(door, sequence);
}

void SetBackground(DoorConsole& door, uint8_t c) {
  if (c >= 8 || !records::callerInfo.ansi) return;
  core::TextScreen& screen = LocalScreen(door);
  // Here the foreground and the blink bit stay: 0x1F with c = 4 becomes 0x4F.
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x8F) | (c << 4)));
  door.console.currentBackground = c;
  SendToCallerOnly(door, "\x1B[0m" + ColourSequence(door.console.currentForeground, c));
}

Colours CurrentColours(const DoorConsole& door) {
  return {door.console.currentForeground, door.console.currentBackground};
}

void SetColours(DoorConsole& door, Colours colours) {
  if (colours.foreground != door.console.currentForeground) SetForeground(door, colours.foreground);
  if (colours.background != door.console.currentBackground) SetBackground(door, colours.background);
}

void AssumeDefaultColours(DoorConsole& door) {
  // Only the record changes, so a SetColours to 7 on 0 right after this sends nothing.
  door.console.currentForeground = 7;
  door.console.currentBackground = 0;
}

void ClearScreen(DoorConsole& door) {
  SetBackground(door, 0);
  SetForeground(door, 7);
  LocalScreen(door).ClearWindow();
  // Form feeds clear the screen of plain terminals too.
  SendToCallerOnly(door, "\x0C\x0C");
}

void ClearToLineEnd(DoorConsole& door) {
  LocalScreen(door).ClearToLineEnd();
  if (records::callerInfo.ansi) SendToCallerOnly(door, "\x1B[K");
}

void MoveCursor(DoorConsole& door, uint8_t column, uint8_t row) {
  core::TextScreen& screen = LocalScreen(door);
  if (!records::sessionInfo.remote) {
    screen.GotoXY(column, row);
    return;
  }
  if (records::callerInfo.ansi) {
    screen.GotoXY(column, row);
    SendToCallerOnly(door, "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    return;
  }
  // A plain terminal has no cursor addressing: go down with line feeds and
  // sideways with blanks or backspaces. Rows above cannot be reached.
  if (screen.CursorY() < row) PutText(door, std::string(row - screen.CursorY(), '\n'));
  // Read after the line feeds, which may have moved the cursor. Going from column 10 to column 4
  // then takes six backspaces.
  int x = screen.CursorX();
  if (x < column)
    PutText(door, std::string(column - x, ' '));
  else if (x > column)
    PutText(door, std::string(x - column, '\x08'));
}

void LocalWrite(DoorConsole& door, std::string_view text) { LocalScreen(door).Write(text); }

void LocalWriteLine(DoorConsole& door, std::string_view text) {
  core::TextScreen& screen = LocalScreen(door);
  screen.Write(text);
  screen.Write("\r\n");
}

void SetLocalColour(DoorConsole& door, uint8_t foreground, uint8_t background) {
  // Foreground 0 on background 7 gives 0x70. The colours recorded for the caller stay as they are.
  LocalScreen(door).SetAttribute(static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4)));
}

}  // namespace console
