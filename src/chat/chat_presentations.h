#pragma once
// The two presentations of a chat and what they share; RunChat picks one.
#include <cstdint>

#include "chat/chat_session.h"

void RunWindowChat(ChatSession& chat);
void RunLineChat(ChatSession& chat);

// The window chat's own table of sysop keys, for the extended code read after
// GetKey gave 0.
void ServeChatKey(ChatSession& chat, uint8_t scanCode);

// Takes a caller's byte into the trigger window. True when the window now holds
// the start of a Zmodem upload and automatic receive is on; the window is then
// blank again.
bool ZmodemTriggered(ChatSession& chat, uint8_t callerByte);
