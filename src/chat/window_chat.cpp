// The window chat: one window per party, the clock, and the sysop's own keys.
#include "chat/window_chat.h"

#include <string>

#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/screen_set.h"
#include "chat/text_library.h"
#include "chat/window_typing.h"
#include "chat/zmodem_trigger.h"
#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/local_render.h"
#include "console/output/output.h"
#include "console/text/console_render.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "machine/multitasker.h"
#include "platform/host.h"
#include "core/key_codes.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace chat {

namespace {

void Start(console::DoorConsole& door, ChatSession& chat) {
  LoadLibrary(door, chat.library);
  chat.sysopWindow.currentRow = chat.sysopWindow.top;
  chat.callerWindow.currentRow = chat.callerWindow.top;
  SetBackground(door, 0);
  ClearScreen(door);
  if (records::sessionInfo.screenSetNumber > 0 && !LoadScreenSet(door, chat)) UseDefaultLayout(chat);
  EmptyWindow(chat.sysopWindow);
  EmptyWindow(chat.callerWindow);
  RedrawChat(door, chat, false);
  SetHotKeysServed(door, false);
  chat.clockMinute = kClockNotDrawn;
}

// A key typed by the window's party. Its Ctrl-R redraws the chat, with the
// cursor in that window.
void Type(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t key) {
  if (TypeChar(door, chat, window, key, false)) RedrawChat(door, chat, window.side == ChatSide::sysop);
}

// The sysop "says" the greeting first, typed as if from the keyboard.
void TypeGreeting(console::DoorConsole& door, ChatSession& chat) {
  std::string greeting = ExpandMacros(records::greetingLine, console::SessionMacros());
  MoveCursor(door, chat.sysopWindow.left, chat.sysopWindow.top);
  for (char c : greeting) Type(door, chat, chat.sysopWindow, static_cast<uint8_t>(c));
}

void UpdateClock(console::DoorConsole& door, ChatSession& chat) {
  const platform::DosDateTime now = door.host.clock->Now();
  const uint16_t minute = static_cast<uint16_t>(now.hour * 60 + now.minute);
  if (minute == chat.clockMinute) return;
  DrawChatClock(door, chat, now.hour, now.minute, now.day, now.month, now.year);
  chat.clockMinute = minute;
}

void TakeLocalKey(console::DoorConsole& door, ChatSession& chat, uint8_t key) {
  if (key != 0) {
    Type(door, chat, chat.sysopWindow, key);
    chat.lastKey = key;
    return;
  }
  // Whatever the extended code, it never ends the chat.
  const uint8_t scanCode = ReadExtendedCode(door);
  if (chat.actions.serveKey) chat.actions.serveKey(door, chat, scanCode);
  chat.lastKey = 0;
}

void TakeCallerKey(console::DoorConsole& door, ChatSession& chat, uint8_t key) {
  if (ZmodemTriggered(chat.triggerWindow, key, AutoZmodemReceiveOn(door))) {
    if (chat.actions.receiveFiles) chat.actions.receiveFiles(door, true);
    RedrawChat(door, chat, false);
    // "B" and the first "0" were typed before the trigger was complete.
    Type(door, chat, chat.callerWindow, core::kBackspace);
    Type(door, chat, chat.callerWindow, core::kBackspace);
  } else {
    Type(door, chat, chat.callerWindow, key);
  }
  // The caller's Escape never ends the chat.
  chat.lastKey = key == core::kEscape ? 255 : key;
}

}  // namespace

void RunWindowChat(console::DoorConsole& door, ChatSession& chat) {
  const console::ChatScreen chatScreen(door);
  Start(door, chat);
  TypeGreeting(door, chat);
  while (chat.lastKey != core::kEscape) {
    UpdateClock(door, chat);
    if (KeyWaiting(door)) {
      uint8_t key = GetKey(door);
      if (LastKeyLocal(door))
        TakeLocalKey(door, chat, key);
      else
        TakeCallerKey(door, chat, key);
    } else {
      ReleaseTimeSlice(door.host);
    }
  }
  FreeLibrary(chat.library);
}

}  // namespace chat
