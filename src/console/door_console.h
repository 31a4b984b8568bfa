#pragma once
#include <cstdint>
#include <string_view>

#include "console/local_render.h"
#include "platform/text.h"
#include "platform/text_screen.h"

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
  Text<80> morePromptText;
  char moreYesKey = 0;
  char moreNoKey = 0;
  LocalRenderer renderer;   // the local screen's interpreter of what the caller gets
};

extern ConsoleState console;

// The local PC screen (the host's TextScreen).
TextScreen& LocalScreen();

void StartDoorConsole();      // start values; clears CallerInfo; default greeting
void TakeScreenSize();        // screenColumns, screenRows from the local screen

void PutChar(uint8_t c);
void PutText(std::string_view text);
void PutLine(std::string_view text);
void PutMarked(std::string_view text);
void PutMarkedLine(std::string_view text);
void SetForeground(uint8_t c);
void SetBackground(uint8_t c);
void ClearScreen();
void ClearToLineEnd();
void MoveCursor(uint8_t column, uint8_t row);
void NoticeLine(uint16_t textNumber);
std::string ConvertMarkup(std::string_view text);
std::string ColourSequence(uint8_t foreground, uint8_t background);

void StartPaging(uint8_t lines, uint8_t colour);
void StopPaging();
void CountLine();
void MorePrompt();

// Local-screen-only helpers used by the sysop's prompts and the status area.
void LocalWrite(std::string_view text);
void LocalWriteLine(std::string_view text);
void SetLocalColour(uint8_t foreground, uint8_t background);
