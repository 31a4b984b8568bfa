#pragma once
#include <cstdint>

struct ChatSession;
struct DoorConsole;

// What a chat asks of the features above it; the session fills it in.
struct ChatActions {
  // An extended key of the sysop in the window chat, where the key reader's
  // hot-keys are off.
  void (*serveKey)(DoorConsole& door, ChatSession& chat, uint8_t scanCode) = nullptr;
  // The caller started a Zmodem upload while automatic receive is on.
  void (*receiveFiles)(DoorConsole& door, bool automatic) = nullptr;
};

// A chat of its own, which calls back the actions.
void RunChat(DoorConsole& door, bool windowChatAllowed, const ChatActions& actions);
// A chat in the session given, whose actions are set.
void RunChat(DoorConsole& door, ChatSession& chat, bool windowChatAllowed);

// Takes a caller's byte into the trigger window. True when the window now
// holds the start of a Zmodem upload and automatic receive is on; the window
// is then blank again.
[[nodiscard]] bool ZmodemTriggered(DoorConsole& door, ChatSession& chat, uint8_t callerByte);
