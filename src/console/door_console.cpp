#include "console/door_console.h"

#include <array>
#include <string>

#include "console/input.h"
#include "console/console_render.h"
#include "console/remote_link.h"
#include "console/show_text.h"
#include "machine/multitasker.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"

ConsoleState console;

TextScreen& LocalScreen() { return *TheHost().screen; }

namespace {

constexpr char kEscape = 0x1B;

constexpr std::array<const char*, 16> kForegroundTexts = {
    "[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
    "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"};
constexpr std::array<const char*, 8> kBackgroundTexts = {
    ";40m", ";44m", ";42m", ";46m", ";41m", ";45m", ";43m", ";47m"};

// Sends a text to the caller alone; the local screen is drawn separately.
void SendRemoteOnly(std::string_view text) {
  console.remoteOnly = true;
  PutText(text);
  console.remoteOnly = false;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void PutLineEnd() {
  PutChar('\r');
  PutChar('\n');
  if (console.paging) CountLine();
}

}  // namespace

void StartDoorConsole() {
  console = ConsoleState{};
  callerInfo = CallerInfo{};
  callerInfo.ansi = true;
  callerInfo.screenLines = 23;
  greetingLine = "Hi \x13" "3!";
}

void TakeScreenSize() {
  const TextScreen& screen = LocalScreen();
  console.screenColumns = static_cast<uint8_t>(screen.WindowRight());
  console.screenRows = static_cast<uint8_t>(screen.WindowBottom());
}

void PutChar(uint8_t c) {
  SendByte(c);
  if (!console.remoteOnly) LocalScreen().Write(c);
}

void PutText(std::string_view text) {
  SendBytes(text);
  if (!console.remoteOnly) LocalScreen().Write(text);
}

void PutLine(std::string_view text) {
  PutText(text);
  PutLineEnd();
}

void PutMarked(std::string_view text) {
  std::string converted = ConvertMarkup(text);
  console.remoteOnly = true;
  LocalRender(converted);
  console.remoteOnly = false;
}

void PutMarkedLine(std::string_view text) {
  PutMarked(text);
  PutLineEnd();
}

std::string ColourSequence(uint8_t foreground, uint8_t background) {
  std::string sequence(1, kEscape);
  sequence += kForegroundTexts[foreground & 0x0F];
  sequence += kBackgroundTexts[background & 0x07];
  return sequence;
}

void SetForeground(uint8_t c) {
  if (c >= 16 || !callerInfo.ansi) return;
  TextScreen& screen = LocalScreen();
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x70) | c));
  console.currentForeground = c;
  std::string sequence = c < 8 ? std::string("\x1B[0m") : std::string();
  sequence += ColourSequence(c, console.currentBackground);
  SendRemoteOnly(sequence);
}

void SetBackground(uint8_t c) {
  if (c >= 8 || !callerInfo.ansi) return;
  TextScreen& screen = LocalScreen();
  screen.SetAttribute(static_cast<uint8_t>((screen.Attribute() & 0x8F) | (c << 4)));
  console.currentBackground = c;
  SendRemoteOnly("\x1B[0m" + ColourSequence(console.currentForeground, c));
}

void ClearScreen() {
  SetBackground(0);
  SetForeground(7);
  LocalScreen().ClearWindow();
  // Form feeds clear the screen of plain terminals too.
  SendRemoteOnly("\x0C\x0C");
}

void ClearToLineEnd() {
  LocalScreen().ClearToLineEnd();
  if (callerInfo.ansi) SendRemoteOnly("\x1B[K");
}

void MoveCursor(uint8_t column, uint8_t row) {
  TextScreen& screen = LocalScreen();
  if (!sessionInfo.remote) {
    screen.GotoXY(column, row);
    return;
  }
  if (callerInfo.ansi) {
    screen.GotoXY(column, row);
    SendRemoteOnly("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    return;
  }
  // A plain terminal has no cursor addressing: go down with line feeds and
  // sideways with blanks or backspaces. Rows above cannot be reached.
  if (screen.CursorY() < row) PutText(std::string(row - screen.CursorY(), '\n'));
  int x = screen.CursorX();
  if (x < column)
    PutText(std::string(column - x, ' '));
  else if (x > column)
    PutText(std::string(x - column, '\x08'));
}

void NoticeLine(uint16_t textNumber) {
  if (console.chatScreenActive) {
    MoveCursor(1, static_cast<uint8_t>(callerInfo.screenLines));
    SetBackground(1);
    SetForeground(14);
    ClearToLineEnd();
    showText(textNumber, false);
    SetBackground(0);
  } else {
    SetBackground(0);
    SetForeground(12);
    showText(textNumber, true);
  }
}

std::string ConvertMarkup(std::string_view source) {
  Text<255> text(source);
  // Colour codes: 03h, a hexadecimal foreground digit and a background digit.
  for (;;) {
    std::size_t p = text.view().find('\x03');
    if (p == std::string_view::npos || p + 2 >= text.size()) break;
    int foreground = HexDigitValue(text[p + 1]);
    char background = text[p + 2];
    if (foreground >= 0 && background >= '0' && background <= '7') {
      text.erase(p, 3);
      if (callerInfo.ansi)
        text.insert(p, ColourSequence(static_cast<uint8_t>(foreground),
                                      static_cast<uint8_t>(background - '0')));
    } else {
      text.erase(p, 1);
    }
  }
  for (std::size_t p; (p = text.view().find('|')) != std::string_view::npos;) {
    text.erase(p, 1);
    text.insert(p, "\r\n");
  }
  return text.str();
}

void StartPaging(uint8_t lines, uint8_t colour) {
  console.pagerColour = colour;
  console.pageLength = lines;
  console.pagerStopped = false;
  console.paging = true;
  console.lineCount = 0;
}

void StopPaging() {
  console.paging = false;
  console.pagerStopped = false;
}

void CountLine() {
  ++console.lineCount;
  if (console.lineCount == console.pageLength) MorePrompt();
}

void MorePrompt() {
  uint8_t foreground = console.currentForeground;
  uint8_t background = console.currentBackground;
  SetForeground(console.pagerColour);
  SetBackground(0);

  std::string prompt(console.morePromptText.view());
  prompt += " (";
  prompt += UpperLetter(console.moreYesKey);
  prompt += "/";
  prompt += LowerLetter(console.moreNoKey);
  prompt += ")";
  PutText(prompt);

  char key = static_cast<char>(255);
  do {
    if (KeyWaiting())
      key = UpperLetter(static_cast<char>(GetKey()));
    else
      ReleaseTimeSlice();
  } while (key != '\r' && key != console.moreYesKey && key != console.moreNoKey);
  console.pagerStopped = key == console.moreNoKey;
  console.lineCount = 0;

  std::size_t length = console.morePromptText.size() + 6;
  PutText(std::string(length, '\x08'));
  PutText(std::string(length, ' '));
  PutText(std::string(length, '\x08'));

  SetForeground(foreground);
  SetBackground(background);
}

void LocalWrite(std::string_view text) { LocalScreen().Write(text); }

void LocalWriteLine(std::string_view text) {
  TextScreen& screen = LocalScreen();
  screen.Write(text);
  screen.Write("\r\n");
}

void SetLocalColour(uint8_t foreground, uint8_t background) {
  LocalScreen().SetAttribute(static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4)));
}
