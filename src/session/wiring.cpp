#include "session/wiring.h"

#include "chat/chat.h"
#include "console/hot_keys.h"
#include "console/input.h"
#include "external/sysop_actions.h"
#include "message/message_editor.h"
#include "paging/page.h"
#include "session/hot_keys.h"

namespace {
void ServeChatKey(ChatSession& chat, uint8_t scanCode) { ServeSysopKey(scanCode, &chat); }
void ServeReaderKey(uint8_t scanCode) { ServeSysopKey(scanCode, nullptr); }
void ChatFromPage() { RunChat(!LeftShiftDown(), ChatWiring()); }
}  // namespace

const ChatActions& ChatWiring() {
  static constexpr ChatActions actions{ServeChatKey, ReceiveFiles};
  return actions;
}

const PageActions& PageWiring() {
  static constexpr PageActions actions{ChatFromPage, messageToSysop};
  return actions;
}

void InstallHotKeys() { SetHotKeyService(ServeReaderKey); }
