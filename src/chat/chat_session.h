#pragma once
// The state of one chat, shared by the chat loop, the windows and the layouts.
#include <array>
#include <cstdint>

#include "chat/chat.h"
#include "chat/chat_window.h"
#include "platform/text.h"

struct ClockField {
  uint8_t column = 0, row = 0;
  uint8_t foreground = 0, background = 0;
};

enum ClockFieldIndex { clockHour, clockMinute, clockYear, clockMonth, clockDay, clockChatted };

struct Geometry {
  uint8_t left, right, top, bottom;
  bool operator==(const Geometry&) const = default;
};

constexpr uint8_t kSysopColour = 14;    // yellow on black
constexpr uint8_t kCallerColour = 11;   // light cyan on black
constexpr uint16_t kClockNotDrawn = 1500;

struct ChatSession {
  ChatActions actions;
  bool windowChatAllowed = true;
  bool verticalSplit = false;
  ChatWindow sysopWindow;
  ChatWindow callerWindow;
  std::array<Geometry, 2> savedGeometry{};  // sysop, caller
  std::array<ClockField, 6> clockFields{};
  uint8_t lastKey = 255;
  Text<4> triggerWindow = "    ";
  uint16_t startMinute = 0;
  uint16_t clockMinute = kClockNotDrawn;
  Text<80> lineBuffer;
};

// The chat that runs now; null outside a chat.
extern ChatSession* activeChat;

// Layouts (chat_layout.cpp, screen_set.cpp).
uint8_t ChatScreenLines();                 // screenLines kept within 23..60
Geometry GeometryOf(const ChatWindow& window);
void SetGeometry(ChatWindow& window, const Geometry& g);
void SetDefaultColours(ChatSession& chat);  // sysop 14, caller 11
void SetDefaultGeometry(ChatSession& chat);
// No screen set: screenSetNumber 0, default colours, default geometry.
void UseDefaultLayout(ChatSession& chat);
bool LoadScreenSet(ChatSession& chat);
void RedrawChat(ChatSession& chat, bool cursorInSysopWindow);
void ReflowWindows(ChatSession& chat);
void DrawChatClock(ChatSession& chat, uint8_t hour, uint8_t minute, uint8_t day, uint8_t month,
                   uint16_t year);
uint16_t MinutesChatted(const ChatSession& chat, uint16_t now);
void SelectScreenSet(ChatSession& chat);   // Shift-F1 .. Shift-F10
void ToggleLayout(ChatSession& chat);      // Alt-F10

// Chat log (chat_log.cpp): kind 255 session header, 0 line chat, 1 sysop, 2 caller.
void WriteChatLog(uint8_t kind, std::string_view text);

// Text library (text_library.cpp).
void LoadLibrary();
void FreeLibrary();
struct Expansion {
  bool replace = false;
  uint8_t count = 0;
  std::string replacement;
};
Expansion ExpandAbbreviation(const WindowLine& line, uint8_t left, ChatSide side);
