#include "chat/chat.h"
#include "chat/chat_session.h"

ChatSession* activeChat = nullptr;

void RunChat(bool) {}
