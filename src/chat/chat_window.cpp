#include "chat/chat_window.h"

#include <algorithm>
#include <string>

#include "chat/chat_layout.h"
#include "chat/chat_log.h"
#include "chat/chat_session.h"
#include "chat/text_library.h"
#include "chat/window_scroll.h"
#include "console/door_console.h"
#include "console/status_line.h"
#include "core/key_codes.h"

namespace chat {

namespace {

constexpr uint8_t kDefaultEntry = 27;  // Escape is never typed: its entry holds the defaults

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
void ExpandWord(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t wordEnd) {
  Expansion expansion = ExpandAbbreviation(chat.library, window.lines[window.currentRow], window.left, window.side);
  if (!expansion.replace) return;
  for (int i = 0; i < expansion.count; ++i) TypeChar(door, chat, window, core::kBackspace, true);
  for (char c : expansion.replacement) TypeChar(door, chat, window, static_cast<uint8_t>(c), true);
  SetCharColour(door, window.colours, wordEnd);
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
  MoveCursor(door, window.left, window.currentRow);
  if (window.right == 80)
    ClearToLineEnd(door);
  else
    PutText(door, std::string(window.right - window.left + 1, ' '));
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
  MoveCursor(door, window.left, window.currentRow);
  WriteColoured(door, window.colours, ShownText(window, window.currentRow));
}

}  // namespace

void SetCharColour(console::DoorConsole& door, const ColourTable& colours, uint8_t c) {
  uint8_t entry = colours[c];
  uint8_t foreground, background;
  if (c != 0 && (entry & 0x80)) {
    foreground = entry & 0x0F;
    background = (entry >> 4) & 0x07;
  } else {
    foreground = colours[kDefaultEntry] & 0x0F;
    background = colours[kDefaultEntry] >> 4;
  }
  if (foreground != door.console.currentForeground) SetForeground(door, foreground);
  if (background != door.console.currentBackground) SetBackground(door, background);
}

void WriteColoured(console::DoorConsole& door, const ColourTable& colours, std::string_view text) {
  for (char c : text) {
    SetCharColour(door, colours, static_cast<uint8_t>(c));
    PutChar(door, static_cast<uint8_t>(c));
  }
}

void WriteColouredLine(console::DoorConsole& door, const ColourTable& colours, std::string_view text) {
  WriteColoured(door, colours, text);
  PutLine(door, "");
}

void TypeChar(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t c, bool nested) {
  if (door.status.statusRefreshDue) {
    DrawStatusLine(door);
    door.status.statusRefreshDue = false;
  }
  SetCharColour(door, window.colours, c);
  // The expansion types before c, so the cursor check comes after it.
  if (!nested && IsWordEnd(c)) ExpandWord(door, chat, window, c);
  CursorToTyping(door, window);

  if (c == core::kBackspace)
    Backspace(door, window);
  else if ((c >= 28 && c <= 254) || c == core::kEnter)
    TypeVisible(door, chat, window, c);
  else if (c == core::kCtrlW)
    ClearWindow(door, window);
  else if (c == core::kCtrlR)
    RedrawChat(door, chat, window.side == ChatSide::sysop);
  else if (c == core::kCtrlY)
    BlankCurrentRow(door, window);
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

void EmptyWindow(ChatWindow& window) {
  for (WindowLine& line : window.lines) line = std::string(window.left - 1, '\0');
  window.currentRow = window.top;
}

std::string ShownText(const ChatWindow& window, int row) {
  if (row < 1 || row > kChatRows) return {};
  std::string_view text = window.lines[row].view();
  if (text.size() < window.left) return {};
  text.remove_prefix(window.left - 1);
  return std::string(text.substr(0, text.find('\r')));
}

void FillColourTable(ColourTable& colours, uint8_t value) { colours.fill(value); }

}  // namespace chat
