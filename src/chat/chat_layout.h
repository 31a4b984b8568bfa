#pragma once
// Where the chat windows lie and what surrounds them.
#include <cstdint>

#include "chat/chat_session.h"

namespace console { struct DoorConsole; }

namespace chat {

uint8_t ChatScreenLines();                 // screenLines kept within 23..60
Geometry GeometryOf(const ChatWindow& window);
void SetGeometry(ChatWindow& window, const Geometry& g);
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
