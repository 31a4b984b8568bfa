/*
 * Writes text, colours and cursor moves to the caller's line and the sysop's local screen
 * together. PutChar and PutText send and then draw; where the local screen is changed by direct
 * calls, remoteOnly is raised so that the matching ANSI sequence goes to the line alone.
 * ConsoleState keeps the current colours, since a sequence for one colour has to repeat the other.
 * Line ends are counted while paging is on, and a full page waits in MorePrompt for an answer.
 */
#include "console/door_console.h"

#include <array>
#include <string>

#include "console/console_render.h"
#include "core/formatters.h"
#include "console/input.h"
#include "console/remote_link.h"
#include "console/show_text.h"
#include "machine/multitasker.h"
#include "platform/host.h"
#include "core/hex_digit.h"
#include "core/key_codes.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace console {

core::TextScreen& LocalScreen(DoorConsole& door) { return *door.host.screen; }

namespace {


// Indexed by PC colour number, whose red and blue are swapped against ANSI: 1 is blue and gives
// 34, 4 is red and gives 31. Each entry stays open, without ESC or the closing m, until
// ColourSequence completes it.
constexpr std::array<const char*, 16> kForegroundTexts = {
    "[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
    "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"};
constexpr std::array<const char*, 8> kBackgroundTexts = {
    ";40m", ";44m", ";42m", ";46m", ";41m", ";45m", ";43m", ";47m"};

// Sends a text to the caller alone; the local screen is drawn separately.
void SendRemoteOnly(DoorConsole& door, std::string_view text) {
  door.console.remoteOnly = true;
  PutText(door, text);
  door.console.remoteOnly = false;
}

// The line is counted after its CR LF is out, so a prompt it sets off starts on a fresh line.
void PutLineEnd(DoorConsole& door) {
  PutChar(door, '\r');
  PutChar(door, '\n');
  if (door.console.paging) CountLine(door);
}

}  // namespace


void TakeScreenSize(DoorConsole& door) {
  const core::TextScreen& screen = LocalScreen(door);
  door.console.screenColumns = static_cast<uint8_t>(screen.WindowRight());
  door.console.screenRows = static_cast<uint8_t>(screen.WindowBottom());
}

void PutChar(DoorConsole& door, uint8_t c) {
  SendByte(door, c);
  if (!door.console.remoteOnly) LocalScreen(door).Write(c);
}

void PutText(DoorConsole& door, std::string_view text) {
  SendBytes(door, text);
  if (!door.console.remoteOnly) LocalScreen(door).Write(text);
}

void PutLine(DoorConsole& door, std::string_view text) {
  PutText(door, text);
  PutLineEnd(door);
}

void PutMarked(DoorConsole& door, std::string_view text) {
  std::string converted = ConvertMarkup(text);
  // LocalRender sends each character and draws it itself; without the flag PutChar would draw it a
  // second time.
  door.console.remoteOnly = true;
  LocalRender(door, converted);
  door.console.remoteOnly = false;
}

void PutMarkedLine(DoorConsole& door, std::string_view text) {
  PutMarked(door, text);
  PutLineEnd(door);
}

// Foreground 12 on background 1 gives ESC[1;31;44m. The masks keep both table indexes in range
// whatever is passed.
std::string ColourSequence(uint8_t foreground, uint8_t background) {
  std::string sequence(1, core::kEscape);
  sequence += kForegroundTexts[foreground & 0x0F];
  sequence += kBackgroundTexts[background & 0x07];
  return sequence;
}

void SetForeground(DoorConsole& door, uint8_t c) {
  if (c >= 16 || !records::callerInfo.ansi) return;
  core::TextScreen& screen = LocalScreen(door);
  // Keeps the background bits and drops the old foreground and the blink bit: 1Fh with colour 12
  // becomes 1Ch.
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x70) | c));
  door.console.currentForeground = c;
  std::string sequence = c < 8 ? std::string("\x1B[0m") : std::string();
  sequence += ColourSequence(c, door.console.currentBackground);
  SendRemoteOnly(door, sequence);
}

void SetBackground(DoorConsole& door, uint8_t c) {
  if (c >= 8 || !records::callerInfo.ansi) return;
  core::TextScreen& screen = LocalScreen(door);
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x8F) | (c << 4)));
  door.console.currentBackground = c;
  SendRemoteOnly(door, "\x1B[0m" + ColourSequence(door.console.currentForeground, c));
}

void ClearScreen(DoorConsole& door) {
  SetBackground(door, 0);
  SetForeground(door, 7);
  LocalScreen(door).ClearWindow();
  // Form feeds clear the screen of plain terminals too.
  SendRemoteOnly(door, "\x0C\x0C");
}

void ClearToLineEnd(DoorConsole& door) {
  LocalScreen(door).ClearToLineEnd();
  if (records::callerInfo.ansi) SendRemoteOnly(door, "\x1B[K");
}

void MoveCursor(DoorConsole& door, uint8_t column, uint8_t row) {
  core::TextScreen& screen = LocalScreen(door);
  if (!records::sessionInfo.remote) {
    screen.GotoXY(column, row);
    return;
  }
  if (records::callerInfo.ansi) {
    screen.GotoXY(column, row);
    SendRemoteOnly(door, "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    return;
  }
  // A plain terminal has no cursor addressing: go down with line feeds and
  // sideways with blanks or backspaces. Rows above cannot be reached.
  if (screen.CursorY() < row) PutText(door, std::string(row - screen.CursorY(), '\n'));
  // Read only after the line feeds, which may have moved the local cursor. From column 5 to 9 it
  // sends four blanks, from 9 to 5 four backspaces.
  int x = screen.CursorX();
  if (x < column)
    PutText(door, std::string(column - x, ' '));
  else if (x > column)
    PutText(door, std::string(x - column, '\x08'));
}

void NoticeLine(DoorConsole& door, uint16_t textNumber) {
  if (door.console.chatScreenActive) {
    MoveCursor(door, 1, static_cast<uint8_t>(records::callerInfo.screenLines));
    SetBackground(door, 1);
    SetForeground(door, 14);
    ClearToLineEnd(door);
    showText(door, textNumber, false);
    // Only the background goes back; the foreground stays 14, so a caller that needs its old
    // colour saves it first, as GiveIdleWarning does.
    SetBackground(door, 0);
  } else {
    SetBackground(door, 0);
    SetForeground(door, 12);
    showText(door, textNumber, true);
  }
}

std::string ConvertMarkup(std::string_view source) {
  core::Text<255> text(source);
  // Colour codes: 03h, a hexadecimal foreground digit and a background digit.
  for (;;) {
    std::size_t p = text.view().find('\x03');
    // A code cut off at the end of the text stays as it is; the loop ends here as no complete code
    // can follow it.
    if (p == std::string_view::npos || p + 2 >= text.size()) break;
    int foreground = core::HexDigitValue(text[p + 1]);
    char background = text[p + 2];
    if (foreground >= 0 && background >= '0' && background <= '7') {
      text.erase(p, 3);
      if (records::callerInfo.ansi)
        text.insert(p, ColourSequence(static_cast<uint8_t>(foreground),
                                      static_cast<uint8_t>(background - '0')));
    } else {
      // Not a colour code: only the 03h goes, and the characters after it stay as text. Each pass
      // removes one 03h, so the loop ends.
      text.erase(p, 1);
    }
  }
  for (std::size_t p; (p = text.view().find('|')) != std::string_view::npos;) {
    text.erase(p, 1);
    text.insert(p, "\r\n");
  }
  return text.str();
}

void StartPaging(DoorConsole& door, uint8_t lines, uint8_t colour) {
  door.console.pagerColour = colour;
  door.console.pageLength = lines;
  door.console.pagerStopped = false;
  door.console.paging = true;
  door.console.lineCount = 0;
}

// Clears pagerStopped as well, so a listing that needs to know about a No has to look before it
// calls this.
void StopPaging(DoorConsole& door) {
  door.console.paging = false;
  door.console.pagerStopped = false;
}

void CountLine(DoorConsole& door) {
  ++door.console.lineCount;
  if (door.console.lineCount == door.console.pageLength) MorePrompt(door);
}

void MorePrompt(DoorConsole& door) {
  uint8_t foreground = door.console.currentForeground;
  uint8_t background = door.console.currentBackground;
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
  // The typed key is put in capitals before it is compared, so moreYesKey and moreNoKey have to be
  // held as capitals. Enter counts as yes.
  do {
    if (KeyWaiting(door))
      key = core::UpperLetter(static_cast<char>(GetKey(door)));
    else
      ReleaseTimeSlice(door.host);
  } while (key != '\r' && key != door.console.moreYesKey && key != door.console.moreNoKey);
  door.console.pagerStopped = key == door.console.moreNoKey;
  door.console.lineCount = 0;

  // Six more for the blank, the brackets, the slash and the two letters: a text of 4 characters
  // makes 10 to wipe.
  std::size_t length = door.console.morePromptText.size() + 6;
  PutText(door, std::string(length, '\x08'));
  PutText(door, std::string(length, ' '));
  PutText(door, std::string(length, '\x08'));

  SetForeground(door, foreground);
  SetBackground(door, background);
}

void LocalWrite(DoorConsole& door, std::string_view text) { LocalScreen(door).Write(text); }

void LocalWriteLine(DoorConsole& door, std::string_view text) {
  core::TextScreen& screen = LocalScreen(door);
  screen.Write(text);
  screen.Write("\r\n");
}

// Leaves currentForeground and currentBackground alone, so the caller's colours are unaffected; 14
// on 1 sets the attribute 1Eh.
void SetLocalColour(DoorConsole& door, uint8_t foreground, uint8_t background) {
  LocalScreen(door).SetAttribute(static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4)));
}

}  // namespace console
