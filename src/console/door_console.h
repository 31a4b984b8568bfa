#pragma once
#include <cstdint>
#include <string_view>

#include "console/activity_log.h"
#include "console/door_activity.h"
#include "console/input.h"
#include "console/local_render.h"
#include "console/status_line.h"
#include "platform/host.h"
#include "core/text.h"
#include "core/text_screen.h"

namespace console {

struct ConsoleState {
  bool remoteOnly = false;
  uint8_t currentForeground = 7;
  uint8_t currentBackground = 0;
  uint8_t screenColumns = 80;
  uint8_t screenRows = 25;
  bool chatScreenActive = false;
  bool paging = false;
  uint8_t lineCount = 0;
  uint8_t pageLength = 0;
  uint8_t pagerColour = 0;
  bool pagerStopped = false;
  core::Text<80> morePromptText;
  char moreYesKey = 0;
  char moreNoKey = 0;
};

// The door console: both screens, the key reader, the status area, the
// renderer and the log files over the host's services. One exists for
// the run; everything above it is handed it.
struct DoorConsole {
  explicit DoorConsole(platform::Host& host) : host(host) {}
  DoorConsole(const DoorConsole&) = delete;
  DoorConsole& operator=(const DoorConsole&) = delete;

  platform::Host& host;
  ConsoleState console;
  InputState input;
  StatusState status;
  LocalRenderer renderer;   // the local screen's interpreter of what the caller gets
  ActivityLog log;
  LogFile<255> chatLog;   // the chat log
  bool textShownFromFile = false;   // the text shown last came from a display file
  HotKeyService hotKeys = nullptr;
  DoorActivity activity;             // what the door is doing
  ActivityHook activityHook;         // told of every change of it
};

// The local PC screen (the host's TextScreen).
core::TextScreen& LocalScreen(DoorConsole& door);

void TakeScreenSize(DoorConsole& door);        // screenColumns, screenRows from the local screen

void PutChar(DoorConsole& door, uint8_t c);
void PutText(DoorConsole& door, std::string_view text);
void PutLine(DoorConsole& door, std::string_view text);
void PutMarked(DoorConsole& door, std::string_view text);
void PutMarkedLine(DoorConsole& door, std::string_view text);
void SetForeground(DoorConsole& door, uint8_t c);
void SetBackground(DoorConsole& door, uint8_t c);
void ClearScreen(DoorConsole& door);
void ClearToLineEnd(DoorConsole& door);
void MoveCursor(DoorConsole& door, uint8_t column, uint8_t row);
void NoticeLine(DoorConsole& door, uint16_t textNumber);
std::string ConvertMarkup(std::string_view text);
std::string ColourSequence(uint8_t foreground, uint8_t background);

void StartPaging(DoorConsole& door, uint8_t lines, uint8_t colour);
void StopPaging(DoorConsole& door);
void CountLine(DoorConsole& door);
void MorePrompt(DoorConsole& door);

// Local-screen-only helpers used by the sysop's prompts and the status area.
void LocalWrite(DoorConsole& door, std::string_view text);
void LocalWriteLine(DoorConsole& door, std::string_view text);
void SetLocalColour(DoorConsole& door, uint8_t foreground, uint8_t background);

}  // namespace console
