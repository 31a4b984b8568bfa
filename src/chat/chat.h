#pragma once
#include "chat/chat_actions.h"

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// A chat of its own, which calls back the actions.
void RunChat(console::DoorConsole& door, bool windowChatAllowed, const ChatActions& actions);
// A chat in the session given, whose actions are set.
void RunChat(console::DoorConsole& door, ChatSession& chat, bool windowChatAllowed);

}  // namespace chat
