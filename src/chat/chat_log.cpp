#include "chat/chat_session.h"

void WriteChatLog(uint8_t, std::string_view) {}
