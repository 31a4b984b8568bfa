#pragma once
// The state of one chat, shared by the chat loop, the windows and the layouts.
#include <array>
#include <cstdint>

#include "chat/chat_actions.h"
#include "chat/chat_geometry.h"
#include "chat/chat_window.h"
#include "chat/screen_layout.h"
#include "chat/text_library.h"
#include "chat/zmodem_trigger.h"
#include "core/text.h"

namespace console { struct DoorConsole; }

namespace chat {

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
  TriggerWindow triggerWindow = kEmptyTrigger;
  uint16_t startMinute = 0;
  uint16_t clockMinute = kClockNotDrawn;
  core::Text<80> lineBuffer;
  TextLibrary library;   // the window chat's abbreviations
};

}  // namespace chat
