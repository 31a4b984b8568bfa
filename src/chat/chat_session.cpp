/*
 * Opens, runs and closes one chat. RunChat makes the session, lets Enter fill it, hands control to
 * the window or the line presentation until that returns, then lets Leave clear the screen and
 * enable hot-keys. activeChat points to the innermost running chat, so RunChat keeps the outer
 * pointer and puts it back at the end.
 */
#include "chat/chat.h"

#include <memory>

#include "chat/chat_presentations.h"
#include "chat/chat_session.h"
#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/input.h"
#include "console/show_text.h"
#include "console/status_line.h"
#include "platform/host.h"
#include "records/caller_info.h"

ChatSession* activeChat = nullptr;

namespace {

// ZDLE, then the hex-header marker and frame type 00 of ZRQINIT: how a Zmodem
// sender opens a transfer.
constexpr std::string_view kZmodemTrigger = "\x18" "B00";
constexpr std::string_view kEmptyTrigger = "    ";
constexpr uint16_t kTextEntering = 6;
constexpr uint16_t kTextEnded = 7;

void Enter(ChatSession& chat, bool windowChatAllowed) {
  chat.windowChatAllowed = windowChatAllowed;
  chat.sysopWindow.side = ChatSide::sysop;
  chat.callerWindow.side = ChatSide::caller;
  chat.verticalSplit = RightShiftDown();
  // Needs verticalSplit, set just above, to choose the windows.
  SetDefaultGeometry(chat);
  const DosDateTime now = TheHost().clock->Now();
  chat.startMinute = static_cast<uint16_t>(now.hour * 60 + now.minute);
  LogEvent(6, "Chat with SysOp");
  callerInfo.wantsChat = false;
  status.statusRefreshDue = true;
  DrawStatusLine();
  SetDefaultColours(chat);
  chat.triggerWindow = kEmptyTrigger;
  chat.lastKey = 255;
  showText(kTextEntering, false);
  WriteChatLog(255, "");
}

void Leave() {
  SetBackground(0);
  ClearScreen();
  showText(kTextEnded, false);
  input.hotKeysEnabled = true;
}

}  // namespace

bool ZmodemTriggered(ChatSession& chat, uint8_t callerByte) {
  // Slides by one byte: the oldest goes and the new one is appended, so the length stays 4, like
  // the trigger's. An empty window would make substr(1) throw.
  std::string window(chat.triggerWindow.view().substr(1));
  window += static_cast<char>(callerByte);
  chat.triggerWindow = window;
  // With automatic receive off, a match stays in the window and slides out with the bytes that
  // follow.
  if (chat.triggerWindow != kZmodemTrigger || !status.autoZmodemReceive) return false;
  chat.triggerWindow = kEmptyTrigger;
  return true;
}

void RunChat(bool windowChatAllowed, const ChatActions& actions) {
  // On the heap: a chat nests inside the line chat once per Alt-C.
  auto chat = std::make_unique<ChatSession>();
  chat->actions = actions;
  ChatSession* outer = activeChat;
  activeChat = chat.get();
  Enter(*chat, windowChatAllowed);
  if (callerInfo.ansi && windowChatAllowed)
    RunWindowChat(*chat);
  else
    RunLineChat(*chat);
  Leave();
  activeChat = outer;
}
