#include "chat/chat_session.h"

void SetDefaultGeometry(ChatSession&) {}
bool LoadScreenSet(ChatSession&) { return false; }
void RedrawChat(ChatSession&, bool) {}
void ReflowWindows(ChatSession&) {}
void DrawChatClock(ChatSession&, uint8_t, uint8_t, uint8_t, uint8_t, uint16_t) {}
uint16_t MinutesChatted(const ChatSession&, uint16_t) { return 0; }
void SelectScreenSet(ChatSession&) {}
void ToggleLayout(ChatSession&) {}
uint8_t ChatScreenLines() { return 23; }
bool GeometryWithinLimits(const Geometry&) { return true; }
Geometry GeometryOf(const ChatWindow& w) { return {w.left, w.right, w.top, w.bottom}; }
void SetDefaultColours(ChatSession&) {}
void UseDefaultLayout(ChatSession&) {}
