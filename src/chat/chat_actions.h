#pragma once
// What a chat asks of the features above it; the session fills it in.
#include <cstdint>

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

struct ChatActions {
  // An extended key of the sysop in the window chat, where the key reader's
  // hot-keys are off.
  void (*serveKey)(console::DoorConsole& door, ChatSession& chat, uint8_t scanCode) = nullptr;
  // The caller started a Zmodem upload while automatic receive is on.
  void (*receiveFiles)(console::DoorConsole& door, bool automatic) = nullptr;
};

}  // namespace chat
