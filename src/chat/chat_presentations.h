#pragma once
// The two presentations of a chat and what they share; RunChat picks one.
#include <cstdint>

#include "chat/chat_session.h"

void RunWindowChat(ChatSession& chat);
void RunLineChat(ChatSession& chat);

// Takes a caller's byte into the trigger window. True when the window now holds
// the start of a Zmodem upload and automatic receive is on; the window is then
// blank again.
bool ZmodemTriggered(ChatSession& chat, uint8_t callerByte);
