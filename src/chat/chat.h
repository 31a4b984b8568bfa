#pragma once
#include <cstdint>

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

// What a chat asks of the features above it; the session fills it in.
struct ChatActions {
  // An extended key of the sysop in the window chat, where the key reader's
  // hot-keys are off.
  void (*serveKey)(console::DoorConsole& door, ChatSession& chat, uint8_t scanCode) = nullptr;
  // The caller started a Zmodem upload while automatic receive is on.
  void (*receiveFiles)(console::DoorConsole& door, bool automatic) = nullptr;
};

// A chat of its own, which calls back the actions.
void RunChat(console::DoorConsole& door, bool windowChatAllowed, const ChatActions& actions);
// A chat in the session given, whose actions are set.
void RunChat(console::DoorConsole& door, ChatSession& chat, bool windowChatAllowed);

// Takes a caller's byte into the trigger window. True when the window now
// holds the start of a Zmodem upload and automatic receive is on; the window
// is then blank again.
[[nodiscard]] bool ZmodemTriggered(console::DoorConsole& door, ChatSession& chat, uint8_t callerByte);

}  // namespace chat
