#pragma once
// The state of one chat, shared by the chat loop, the windows and the layouts.
#include <array>
#include <cstdint>

#include "chat/chat.h"
#include "chat/chat_window.h"
#include "chat/text_library.h"
#include "core/text.h"

namespace console { struct DoorConsole; }

namespace chat {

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
  core::Text<4> triggerWindow = "    ";
  uint16_t startMinute = 0;
  uint16_t clockMinute = kClockNotDrawn;
  core::Text<80> lineBuffer;
  TextLibrary library;   // the window chat's abbreviations
};

}  // namespace chat
