#include "chat/window_scroll.h"

// Making room in a chat window and clearing it: one line and one command on
// AVATAR terminals, half a window rewritten otherwise.
#include <algorithm>
#include <string>

#include "chat/chat_window.h"
#include "chat/window_paint.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/status_line.h"
#include "records/caller_info.h"

namespace chat {

namespace {

constexpr uint8_t kAvatarCommand = 0x16;
constexpr uint8_t kAvatarScrollUp = 0x0A;
constexpr uint8_t kAvatarClearArea = 0x0C;

// Output goes back to the screen above the status lines.
void RestoreTextWindow(console::DoorConsole& door) { LocalScreen(door).SetWindow(1, 1, ScreenColumns(door), TextWindowBottom(door)); }

// Restricts local output to the window, kept off the status lines. False when
// nothing of the window lies on the local text window.
bool RestrictToWindow(console::DoorConsole& door, const ChatWindow& window) {
  int bottom = std::min<int>(window.bottom, TextWindowBottom(door));
  if (window.top > bottom) return false;
  LocalScreen(door).SetWindow(window.left, window.top, window.right, bottom);
  return true;
}

void SendToCaller(console::DoorConsole& door, std::initializer_list<uint8_t> bytes) {
  const console::RemoteOnly callerOnly(door);
  for (uint8_t b : bytes) PutChar(door, b);
}

void ScrollOneLine(console::DoorConsole& door, ChatWindow& window, bool draw) {
  for (int r = window.top; r < window.bottom; ++r) window.lines[r] = window.lines[r + 1];
  window.lines[window.bottom] = FreshLine(window);
  window.currentRow = window.bottom;
  if (!draw) return;
  SetCharColour(door, window.colours, kDefaultEntry);
  SendToCaller(door, {kAvatarCommand, kAvatarScrollUp, 1, window.top, window.left, window.bottom,
                window.right});
  if (RestrictToWindow(door, window)) {
    core::TextScreen& screen = LocalScreen(door);
    screen.GotoXY(1, screen.WindowHeight());
    screen.Write("\r\n");
    RestoreTextWindow(door);
  }
  MoveCursor(door, window.left, window.bottom);
}

void ScrollHalf(console::DoorConsole& door, ChatWindow& window, bool draw) {
  int height = window.bottom - window.top + 1;
  if (height == 1) {
    // Half of one row is nothing: the row itself makes room.
    window.lines[window.top] = FreshLine(window);
    window.currentRow = window.top;
    if (draw) BlankRow(door, window, window.top, true);
    return;
  }
  int mid = window.top + (window.bottom - window.top) / 2;
  int shift = height / 2;
  for (int r = window.top; r <= mid; ++r) window.lines[r] = window.lines[r + shift];
  for (int r = mid + 1; r <= window.bottom; ++r) window.lines[r] = FreshLine(window);
  if (draw) {
    for (int r = window.bottom; r >= window.top; --r) {
      BlankRow(door, window, r, true);
      if (r <= mid) {
        MoveCursor(door, window.left, static_cast<uint8_t>(r));
        WriteColouredLine(door, window.colours, ShownText(window, r));
      }
    }
  }
  window.currentRow = static_cast<uint8_t>(mid + 1);
}

}  // namespace

void ScrollWindow(console::DoorConsole& door, ChatWindow& window, bool draw) {
  if (records::callerInfo.avatar)
    ScrollOneLine(door, window, draw);
  else
    ScrollHalf(door, window, draw);
}

void ClearWindow(console::DoorConsole& door, ChatWindow& window) {
  for (int r = window.top; r <= window.bottom; ++r) window.lines[r] = FreshLine(window);
  if (records::callerInfo.avatar) {
    MoveCursor(door, window.left, window.top);
    SendToCaller(door, {kAvatarCommand, kAvatarClearArea, window.colours[kDefaultEntry],
                  static_cast<uint8_t>(window.bottom - window.top + 1),
                  static_cast<uint8_t>(window.right - window.left + 1)});
    SetCharColour(door, window.colours, kDefaultEntry);
    if (RestrictToWindow(door, window)) {
      LocalScreen(door).ClearWindow();
      RestoreTextWindow(door);
    }
    // The caller's cursor stays where the cleared area begins.
    LocalScreen(door).GotoXY(window.left, window.top);
  } else {
    for (int r = window.bottom; r >= window.top; --r) BlankRow(door, window, r, false);
  }
  window.currentRow = window.top;
}

}  // namespace chat
