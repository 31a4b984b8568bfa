// libFuzzer target: the chat's detection of a caller's Zmodem upload start,
// in the line chat and in the window chat, fed what a caller sends: the
// receive starts exactly where the bytes since the last start end in ZDLE
// "B00" (with automatic receive on), and the window chat's windows stay
// inside their bounds, whatever comes. Built and run like every target (scripts/fuzz;
// see local_render_fuzz.cpp).
//
// Byte 0: bit 0 the window chat, bit 1 automatic receive; the rest is the
// caller's bytes, then the sysop ends the chat.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "chat/chat.h"
#include "chat/chat_session.h"
#include "chat/chat_window.h"
#include "console/output/door_console.h"
#include "console/text/console_start.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_devices.h"
#include "support/scratch_directory.h"
#include "support/window_invariant.h"

namespace {

constexpr std::string_view kStart = "\x18" "B00";

int receives = 0;

void CountReceive(console::DoorConsole&, bool automatic) {
  if (!automatic) std::abort();
  ++receives;
}

// The starts the chat must see: a window of the last four bytes, emptied at
// each start.
int ExpectedStarts(const uint8_t* data, size_t size) {
  std::string window;
  int starts = 0;
  for (size_t i = 0; i < size; ++i) {
    window += static_cast<char>(data[i]);
    if (window.size() > kStart.size()) window.erase(0, 1);
    if (window == kStart) {
      ++starts;
      window.clear();
    }
  }
  return starts;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory node;
  if (size < 1) return 0;
  const bool window = data[0] & 1, automatic = data[0] & 2;
  FakeDevices devices;
  platform::Host host = FakeHost(devices);
  console::DoorConsole door(host);
  console::InstallConsoleHooks(door);
  StartFakeDoor();
  records::sessionInfo.homeDir = node.Path() + "/";
  records::sessionInfo.remote = true;
  records::callerInfo.ansi = window;
  door.status.autoZmodemReceive = automatic;
  receives = 0;
  devices.link.incoming.assign(data + 1, data + size);
  auto chat = std::make_unique<chat::ChatSession>();
  chat->actions.receiveFiles = CountReceive;
  // Once the caller's bytes are all taken, the sysop ends the chat.
  devices.idle.onWait = [&] {
    if (devices.link.incoming.empty() && devices.keyboard.keys.empty()) devices.keyboard.Type("\x1B");
    if (window) {
      AbortUnlessInside(chat->callerWindow);
      AbortUnlessInside(chat->sysopWindow);
    }
  };
  try {
    RunChat(door, *chat, window);
  } catch (const DoorExit&) {
  }
  if (receives != (automatic ? ExpectedStarts(data + 1, size - 1) : 0)) std::abort();
  return 0;
}
