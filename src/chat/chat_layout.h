#pragma once
// Which layout the chat shows (the default one or a screen set), the redraw
// of the whole chat screen, its clock, and the change of layout.
#include <cstdint>

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

void SetDefaultColours(ChatSession& chat);  // sysop 14, caller 11
void SetDefaultGeometry(ChatSession& chat);
// No screen set: screenSetNumber 0, default colours, default geometry.
void UseDefaultLayout(ChatSession& chat);
void RedrawChat(console::DoorConsole& door, ChatSession& chat, bool cursorInSysopWindow);
void ReflowWindows(console::DoorConsole& door, ChatSession& chat);
void DrawChatClock(console::DoorConsole& door, ChatSession& chat, uint8_t hour, uint8_t minute, uint8_t day,
                   uint8_t month, uint16_t year);
[[nodiscard]] uint16_t MinutesChatted(const ChatSession& chat, uint16_t now);
void SelectScreenSet(console::DoorConsole& door, ChatSession& chat);   // Shift-F1 .. Shift-F10
void ToggleLayout(console::DoorConsole& door, ChatSession& chat);      // Alt-F10

}  // namespace chat
