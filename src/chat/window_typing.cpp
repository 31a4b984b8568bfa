#include "chat/window_typing.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "chat/chat_log.h"
#include "chat/chat_session.h"
#include "chat/text_library.h"
#include "chat/window_paint.h"
#include "chat/window_scroll.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/status_line.h"
#include "core/key_codes.h"

namespace chat {

namespace {

bool IsWordEnd(uint8_t c) {
  return c == core::kEnter || std::string_view(" !),.:;?").find(static_cast<char>(c)) != std::string_view::npos;
}

uint8_t LogKind(const ChatWindow& window) { return static_cast<uint8_t>(window.side); }

// The typing position of the current row: right after the line's last character.
void CursorToTyping(console::DoorConsole& door, const ChatWindow& window) {
  const core::TextScreen& screen = LocalScreen(door);
  int column = static_cast<int>(window.lines[window.currentRow].size()) + 1;
  if (screen.CursorX() != column || screen.CursorY() != window.currentRow)
    MoveCursor(door, static_cast<uint8_t>(column), window.currentRow);
}

// A library key just finished: erase it and type its text in its place.
// True when that text holds a Ctrl-R.
bool ExpandWord(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t wordEnd) {
  Expansion expansion = ExpandAbbreviation(chat.library, window.lines[window.currentRow], window.left, window.side);
  if (!expansion.replace) return false;
  for (int i = 0; i < expansion.count; ++i) (void)TypeChar(door, chat, window, core::kBackspace, true);
  bool redraw = false;
  for (char c : expansion.replacement) redraw |= TypeChar(door, chat, window, static_cast<uint8_t>(c), true);
  SetCharColour(door, window.colours, wordEnd);
  return redraw;
}

void Backspace(console::DoorConsole& door, ChatWindow& window) {
  WindowLine& line = window.lines[window.currentRow];
  if (line.size() >= window.left) {
    line.pop_back();
    PutText(door, "\b \b");
    return;
  }
  if (window.currentRow <= window.top) return;
  // Nothing typed on this row: go back to the end of the row above, taking
  // back its hard line end, or its last character when it filled the row.
  --window.currentRow;
  WindowLine& above = window.lines[window.currentRow];
  if (!above.empty() && above.back() == '\r') above.pop_back();
  if (above.size() == window.right) {
    above.pop_back();
    MoveCursor(door, window.right, window.currentRow);
    PutChar(door, ' ');
    MoveCursor(door, window.right, window.currentRow);
  } else {
    MoveCursor(door, static_cast<uint8_t>(std::max<std::size_t>(above.size() + 1, window.left)),
               window.currentRow);
  }
}

void TypeVisible(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t c) {
  WindowLine& line = window.lines[window.currentRow];
  line += static_cast<char>(c);
  if (c == core::kEnter) {
    WindowLine finished = NextRow(door, window, true, false);
    CursorToTyping(door, window);
    WriteChatLog(door, chat, LogKind(window), finished);
    return;
  }
  PutChar(door, c);
  if (line.size() >= window.right) WriteChatLog(door, chat, LogKind(window), NextRow(door, window, true, true));
}

void BlankCurrentRow(console::DoorConsole& door, ChatWindow& window) {
  window.lines[window.currentRow] = std::string(window.left - 1, ' ');
  BlankRow(door, window, window.currentRow, false);
}

// Moves the unfinished word at the end of the full line `finished` to the
// current row. `shown` tells whether that line still stands on the screen in
// the row above.
void MoveWord(console::DoorConsole& door, ChatWindow& window, WindowLine& finished, bool shown, bool draw) {
  int k = window.right;
  while (k > window.left && finished.byte(k - 1) != ' ') --k;
  if (k <= window.left) {
    // One word fills the row: it stays broken at the edge.
    if (draw) MoveCursor(door, window.left, window.currentRow);
    return;
  }
  WindowLine& next = window.lines[window.currentRow];
  next = std::string(window.left - 1, ' ');
  next += finished.view().substr(k, window.right - k);
  finished.resize(k);
  if (!draw) return;
  if (shown) {
    MoveCursor(door, static_cast<uint8_t>(k), window.currentRow - 1);
    WriteColoured(door, window.colours, std::string(window.right - k + 1, ' '));
  }
  RetypeRow(door, window, window.currentRow);
}

}  // namespace

bool TypeChar(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t c, bool nested) {
  RedrawStatusIfDue(door);
  SetCharColour(door, window.colours, c);
  // The expansion types before c, so the cursor check comes after it.
  const bool expandedRedraw = !nested && IsWordEnd(c) && ExpandWord(door, chat, window, c);
  CursorToTyping(door, window);

  if (c == core::kBackspace)
    Backspace(door, window);
  else if ((c >= 28 && c <= 254) || c == core::kEnter)
    TypeVisible(door, chat, window, c);
  else if (c == core::kCtrlW)
    ClearWindow(door, window);
  else if (c == core::kCtrlY)
    BlankCurrentRow(door, window);
  return expandedRedraw || c == core::kCtrlR;
}

WindowLine NextRow(console::DoorConsole& door, ChatWindow& window, bool draw, bool wrap) {
  WindowLine finished = window.lines[window.currentRow];
  if (window.currentRow >= window.bottom)
    ScrollWindow(door, window, draw);
  else
    ++window.currentRow;
  // Scrolling leaves the finished line right above the typing row, except in
  // a window of one row, where it is gone from the buffers.
  bool kept = window.currentRow > window.top;
  WindowLine& previous = kept ? window.lines[window.currentRow - 1] : finished;
  if (wrap && previous.size() >= window.right && previous.byte(window.right - 1) > ' ')
    MoveWord(door, window, previous, kept, draw);
  return previous;
}

}  // namespace chat
