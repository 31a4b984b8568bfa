#include "console/door_console.h"

#include "platform/host.h"

ConsoleState console;
TextScreen& LocalScreen() { return *TheHost().screen; }
void StartDoorConsole() {}
void TakeScreenSize() {}
void PutChar(uint8_t) {}
void PutText(std::string_view) {}
void PutLine(std::string_view) {}
void PutMarked(std::string_view) {}
void PutMarkedLine(std::string_view) {}
void SetForeground(uint8_t) {}
void SetBackground(uint8_t) {}
void ClearScreen() {}
void ClearToLineEnd() {}
void MoveCursor(uint8_t, uint8_t) {}
void NoticeLine(uint16_t) {}
std::string ConvertMarkup(std::string_view t) { return std::string(t); }
std::string ColourSequence(uint8_t, uint8_t) { return {}; }
void StartPaging(uint8_t, uint8_t) {}
void StopPaging() {}
void CountLine() {}
void MorePrompt() {}
void LocalWrite(std::string_view) {}
void LocalWriteLine(std::string_view) {}
void SetLocalColour(uint8_t, uint8_t) {}
