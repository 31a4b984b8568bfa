// The window chat: one window per party, the clock, and the sysop's own keys.
#include <string>

#include "chat/chat_presentations.h"
#include "console/door_console.h"
#include "console/input.h"
#include "console/console_render.h"
#include "machine/multitasker.h"
#include "platform/host.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kBackspace = 8;

void Start(ChatSession& chat) {
  LoadLibrary();
  chat.sysopWindow.currentRow = chat.sysopWindow.top;
  chat.callerWindow.currentRow = chat.callerWindow.top;
  console.chatScreenActive = true;
  SetBackground(0);
  ClearScreen();
  if (sessionInfo.screenSetNumber > 0 && !LoadScreenSet(chat)) UseDefaultLayout(chat);
  EmptyWindow(chat.sysopWindow);
  EmptyWindow(chat.callerWindow);
  RedrawChat(chat, false);
  input.hotKeysEnabled = false;
  chat.clockMinute = kClockNotDrawn;
}

// The sysop "says" the greeting first, typed as if from the keyboard.
void TypeGreeting(ChatSession& chat) {
  std::string greeting = ExpandMacros(greetingLine, SessionMacros());
  MoveCursor(chat.sysopWindow.left, chat.sysopWindow.top);
  for (char c : greeting) TypeChar(chat.sysopWindow, static_cast<uint8_t>(c), false);
}

void UpdateClock(ChatSession& chat) {
  const DosDateTime now = TheHost().clock->Now();
  const uint16_t minute = static_cast<uint16_t>(now.hour * 60 + now.minute);
  if (minute == chat.clockMinute) return;
  DrawChatClock(chat, now.hour, now.minute, now.day, now.month, now.year);
  chat.clockMinute = minute;
}

void TakeLocalKey(ChatSession& chat, uint8_t key) {
  if (key != 0) {
    TypeChar(chat.sysopWindow, key, false);
    chat.lastKey = key;
    return;
  }
  // Whatever the extended code, it never ends the chat.
  const uint8_t scanCode = ReadExtendedCode();
  if (chat.actions.serveKey) chat.actions.serveKey(chat, scanCode);
  chat.lastKey = 0;
}

void TakeCallerKey(ChatSession& chat, uint8_t key) {
  if (ZmodemTriggered(chat, key)) {
    if (chat.actions.receiveFiles) chat.actions.receiveFiles(true);
    RedrawChat(chat, false);
    // "B" and the first "0" were typed before the trigger was complete.
    TypeChar(chat.callerWindow, kBackspace, false);
    TypeChar(chat.callerWindow, kBackspace, false);
  } else {
    TypeChar(chat.callerWindow, key, false);
  }
  // The caller's Escape never ends the chat.
  chat.lastKey = key == kEscape ? 255 : key;
}

}  // namespace

void RunWindowChat(ChatSession& chat) {
  Start(chat);
  TypeGreeting(chat);
  while (chat.lastKey != kEscape) {
    UpdateClock(chat);
    if (KeyWaiting()) {
      uint8_t key = GetKey();
      if (input.localKey)
        TakeLocalKey(chat, key);
      else
        TakeCallerKey(chat, key);
    } else {
      ReleaseTimeSlice();
    }
  }
  console.chatScreenActive = false;
  FreeLibrary();
}
