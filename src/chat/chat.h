#pragma once
#include <cstdint>

struct ChatSession;

// What a chat asks of the features above it; the session fills it in.
struct ChatActions {
  // An extended key of the sysop in the window chat, where the key reader's
  // hot-keys are off.
  void (*serveKey)(ChatSession& chat, uint8_t scanCode) = nullptr;
  // The caller started a Zmodem upload while automatic receive is on.
  void (*receiveFiles)(bool automatic) = nullptr;
};

void RunChat(bool windowChatAllowed, const ChatActions& actions);
