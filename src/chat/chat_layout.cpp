// Which layout the chat shows and what surrounds the windows: the default
// layout, the redraw of the whole chat screen, the clock and the change of layout.
#include "chat/chat_layout.h"

#include <algorithm>
#include <array>
#include <string>

#include "chat/chat_geometry.h"
#include "chat/chat_session.h"
#include "chat/screen_set.h"
#include "chat/window_paint.h"
#include "chat/window_typing.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/display_file.h"
#include "console/text/kalvor_files.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "core/formatters.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace chat {

namespace {

constexpr uint16_t kHintText = 5;

// Must run before the windows get new geometry, because ReflowWindow needs the old top and left to
// find the typed text.
void SaveGeometry(ChatSession& chat) {
  chat.savedGeometry = {GeometryOf(chat.sysopWindow), GeometryOf(chat.callerWindow)};
}

// Clamped while still an int, because a long title makes the column zero or negative and the cast
// would wrap it: a length of 90 gives 80 - 90 = -10, hence column 1.
uint8_t TitleColumn(int column) { return static_cast<uint8_t>(std::clamp(column, 1, 80)); }

void DrawDefaultFrame(console::DoorConsole& door, const ChatSession& chat) {
  const uint8_t lines = ChatScreenLines();
  const std::string_view title = records::sessionInfo.programTitle.view();
  const std::string_view caller = records::callerInfo.userName.view();
  ClearScreen(door);
  SetForeground(door, 15);
  SetBackground(door, 1);
  ClearToLineEnd(door);
  PutText(door, " ");
  PutText(door, records::sessionInfo.sysopName.view());
  if (!chat.verticalSplit) {
    SetForeground(door, 14);
    MoveCursor(door, TitleColumn(80 - static_cast<int>(title.size())), 1);
    PutText(door, title);
    SetForeground(door, 15);
    MoveCursor(door, 1, SeparatorRow());
    ClearToLineEnd(door);
    PutText(door, " ");
    PutText(door, caller);
  } else {
    MoveCursor(door, TitleColumn(80 - static_cast<int>(caller.size())), 1);
    PutText(door, caller);
    SetForeground(door, 1);
    SetBackground(door, 0);
    // In code page 437 these are a right and a left half block, which meet between columns 40 and
    // 41 as one bar. The first and last rows are left out because they carry the coloured bars.
    for (uint8_t r = 2; r <= lines - 1; ++r) {
      MoveCursor(door, 40, r);
      PutText(door, "\xDE\xDD");
    }
    SetBackground(door, 1);
    SetForeground(door, 14);
    // Centres the title: 10 characters start at 41 - 5 = 36 and end at 45, 11 characters start at
    // 35 and also end at 45.
    MoveCursor(door, TitleColumn(41 - (static_cast<int>(title.size()) + 1) / 2), 1);
    PutText(door, title);
  }
  MoveCursor(door, 1, lines);
  ClearToLineEnd(door);
  SetForeground(door, 14);
  showText(door, kHintText, false);
  SetBackground(door, 0);
}

void RetypeWindow(console::DoorConsole& door, const ChatWindow& window) {
  for (int r = window.top; r <= window.currentRow; ++r) RetypeRow(door, window, r);
}

// Carries the text typed under the saved geometry into the window's new one:
// hard line ends stay, words wrap again for the new width.
void ReflowWindow(console::DoorConsole& door, ChatWindow& window, const Geometry& old) {
  // Copied first, because EmptyWindow wipes the lines and puts currentRow back to the top.
  const auto oldLines = window.lines;
  const int oldRow = std::min<int>(window.currentRow, kChatRows);
  EmptyWindow(window);
  for (int r = std::max<int>(old.top, 1); r <= oldRow; ++r) {
    std::string_view text = oldLines[r].view();
    // Starts after the old margin: with left 42 the first 41 characters are skipped. A row without
    // CR runs straight on into the next, so wrapped text can fill a wider window.
    for (std::size_t p = std::max<int>(old.left, 1) - 1; p < text.size(); ++p) {
      // Fetched again for each character, since NextRow may have moved currentRow. The margin
      // counts in the size, so the size is the column of the last character and can be compared
      // with right.
      WindowLine& line = window.lines[window.currentRow];
      line += text[p];
      if (text[p] == '\r')
        NextRow(door, window, false, false);
      else if (line.size() >= window.right)
        NextRow(door, window, false, true);
    }
  }
}

void DrawClockField(console::DoorConsole& door, const ClockField& field, const std::string& value) {
  if (field.column == 0 || field.row == 0) return;
  SetForeground(door, field.foreground);
  SetBackground(door, field.background);
  MoveCursor(door, field.column, field.row);
  PutText(door, value);
}

}  // namespace

void SetDefaultColours(ChatSession& chat) {
  FillColourTable(chat.sysopWindow.colours, kSysopColour);
  FillColourTable(chat.callerWindow.colours, kCallerColour);
}

void SetDefaultGeometry(ChatSession& chat) {
  const std::array<Geometry, 2> windows = DefaultGeometry(chat.verticalSplit);
  SetGeometry(chat.sysopWindow, windows[0]);
  SetGeometry(chat.callerWindow, windows[1]);
}

void UseDefaultLayout(ChatSession& chat) {
  records::sessionInfo.screenSetNumber = 0;
  SetDefaultColours(chat);
  SetDefaultGeometry(chat);
}

void RedrawChat(console::DoorConsole& door, ChatSession& chat, bool cursorInSysopWindow) {
  // 1500 lies beyond the last minute of a day, 1439, so it cannot pass for a minute at which the
  // clock was drawn.
  chat.clockMinute = kClockNotDrawn;
  if (records::sessionInfo.screenSetNumber > 0) {
    AssumeDefaultColours(door);
    SetWholeScreenWindow(door);
    (void)ShowDisplayFile(door, console::KalvorFileBase(records::sessionInfo.screenSetNumber), "", "");
  } else {
    DrawDefaultFrame(door, chat);
  }
  RetypeWindow(door, chat.sysopWindow);
  RetypeWindow(door, chat.callerWindow);
  const ChatWindow& window = cursorInSysopWindow ? chat.sysopWindow : chat.callerWindow;
  // The line includes its margin, so its size plus one is the next typing column: an empty line
  // with left 42 holds 41 characters and gives 42.
  MoveCursor(door, static_cast<uint8_t>(window.lines[window.currentRow].size() + 1), window.currentRow);
  DrawStatusLine(door);
}

void ReflowWindows(console::DoorConsole& door, ChatSession& chat) {
  ReflowWindow(door, chat.sysopWindow, chat.savedGeometry[0]);
  ReflowWindow(door, chat.callerWindow, chat.savedGeometry[1]);
}

// Both values are minutes since midnight. A smaller now means midnight has passed: a start at 1430
// and now 5 give 5 + 1440 - 1430 = 15. After a full day the count starts from 0 again.
uint16_t MinutesChatted(const ChatSession& chat, uint16_t now) {
  return now < chat.startMinute ? now + 1440 - chat.startMinute : now - chat.startMinute;
}

void DrawChatClock(console::DoorConsole& door, ChatSession& chat, uint8_t hour, uint8_t minute, uint8_t day, uint8_t month,
                   uint16_t year) {
  const bool screenSet = records::sessionInfo.screenSetNumber > 0;
  // The default vertical split has no separator row between the windows to carry the clock.
  if (!screenSet && chat.verticalSplit) return;
  const core::TextScreen& screen = LocalScreen(door);
  const uint8_t column = static_cast<uint8_t>(screen.CursorX());
  const uint8_t row = static_cast<uint8_t>(screen.CursorY());
  const std::string chatted = core::NumberText(MinutesChatted(chat, static_cast<uint16_t>(hour * 60 + minute)));
  if (screenSet) {
    const auto& fields = chat.clockFields;
    DrawClockField(door, fields[clockHour], core::TwoDigits(hour));
    DrawClockField(door, fields[clockMinute], core::TwoDigits(minute));
    DrawClockField(door, fields[clockDay], core::TwoDigits(day));
    DrawClockField(door, fields[clockMonth], core::TwoDigits(month));
    DrawClockField(door, fields[clockYear], core::TwoDigitYear(year));
    DrawClockField(door, fields[clockChatted], chatted);
  } else {
    // Placed so that the text always ends in column 79.
    SetForeground(door, 11);
    SetBackground(door, 1);
    // The fixed text is 30 characters long: with a two-digit count it starts in column 48 and its
    // 32 characters end in 79.
    MoveCursor(door, static_cast<uint8_t>(50 - chatted.size()), SeparatorRow());
    PutText(door, "Time : " + core::TwoDigits(hour) + ":" + core::TwoDigits(minute) + "   Mins chatted : " + chatted);
    SetBackground(door, 0);
  }
  MoveCursor(door, column, row);
}

void SelectScreenSet(console::DoorConsole& door, ChatSession& chat) {
  records::sessionInfo.screenSetNumber = 1;
  SaveGeometry(chat);
  // A failed load leaves the windows unchanged, and UseDefaultLayout sets the set number back to
  // 0, so RedrawChat then draws the default frame.
  if (!LoadScreenSet(door, chat)) UseDefaultLayout(chat);
  ReflowWindows(door, chat);
  RedrawChat(door, chat, false);
}

// Leaving a screen set restores the default layout with its split unchanged; only a call made in
// the default layout flips the split.
void ToggleLayout(console::DoorConsole& door, ChatSession& chat) {
  if (records::sessionInfo.screenSetNumber > 0) {
    records::sessionInfo.screenSetNumber = 0;
    SetDefaultColours(chat);
  } else {
    chat.verticalSplit = !chat.verticalSplit;
  }
  SaveGeometry(chat);
  SetDefaultGeometry(chat);
  ReflowWindows(door, chat);
  RedrawChat(door, chat, false);
}

}  // namespace chat
