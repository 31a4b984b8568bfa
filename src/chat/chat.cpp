/*
 * Runs one chat from entry to exit. The session is reset and the opening text shown, then control
 * stays in the window chat or the line chat until that returns, and the closing step clears the
 * screen and turns the hot-keys back on. The overload taking actions owns its session; the other
 * works on the caller's.
 */
#include "chat/chat.h"

#include <memory>

#include "chat/chat_layout.h"
#include "chat/chat_log.h"
#include "chat/chat_session.h"
#include "chat/line_chat.h"
#include "chat/window_chat.h"
#include "console/keys/input.h"
#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "platform/host.h"
#include "records/caller_info.h"

namespace chat {

namespace {

constexpr uint16_t kTextEntering = 6;
constexpr uint16_t kTextEnded = 7;

void Enter(console::DoorConsole& door, ChatSession& chat, bool windowChatAllowed) {
  chat.windowChatAllowed = windowChatAllowed;
  chat.sysopWindow.side = ChatSide::sysop;
  chat.callerWindow.side = ChatSide::caller;
  chat.verticalSplit = RightShiftDown(door);
  SetDefaultGeometry(chat);
  const platform::DosDateTime now = door.host.clock->Now();
  // Minutes since midnight, 0 to 1439: 13:05 gives 785.
  chat.startMinute = static_cast<uint16_t>(now.hour * 60 + now.minute);
  LogEvent(door, 6, "Chat with SysOp");
  records::callerInfo.wantsChat = false;
  RequestStatusRedraw(door);
  DrawStatusLine(door);
  SetDefaultColours(chat);
  chat.triggerWindow = kEmptyTrigger;
  chat.lastKey = 255;
  showText(door, kTextEntering, false);
  WriteChatLog(door, chat, 255, "");
}

void Leave(console::DoorConsole& door) {
  SetBackground(door, 0);
  ClearScreen(door);
  showText(door, kTextEnded, false);
  SetHotKeysServed(door, true);
}

}  // namespace

void RunChat(console::DoorConsole& door, ChatSession& chat, bool windowChatAllowed) {
  Enter(door, chat, windowChatAllowed);
  // Both conditions must hold: a caller without ANSI gets the line chat even where the window chat
  // is allowed.
  const bool window = records::callerInfo.ansi && windowChatAllowed;
  console::PhaseScope phase(door, window ? console::DoorPhase::kChat : console::DoorPhase::kLineChat);
  if (window)
    RunWindowChat(door, chat);
  else
    RunLineChat(door, chat);
  // Reached only on a normal return; an exception out of the chat skips it. The phase scope is
  // still open here.
  Leave(door);
}

void RunChat(console::DoorConsole& door, bool windowChatAllowed, const ChatActions& actions) {
  // On the heap: a chat nests inside the line chat once per Alt-C.
  auto chat = std::make_unique<ChatSession>();
  // Set before the chat starts, because the session's own actions are null by default.
  chat->actions = actions;
  RunChat(door, *chat, windowChatAllowed);
}

}  // namespace chat
