// libFuzzer target: the chat window engine fed a caller's bytes, in a window
// the input chooses, with an abbreviation library: rows and line buffers stay
// inside the window, whatever comes. Built and run like every target
// (scripts/fuzz; see local_render_fuzz.cpp).
//
// Bytes 0-3 are the window's left, right, top and bottom (taken only when
// the layout reader would take them); the rest is typed into it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chat/chat_geometry.h"
#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/chat_window.h"
#include "chat/text_library.h"
#include "chat/window_scroll.h"
#include "chat/window_typing.h"
#include "console/output/door_console.h"
#include "console/text/console_start.h"
#include "records/session_info.h"
#include "support/fake_devices.h"
#include "support/scratch_directory.h"
#include "support/window_invariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory node;
  if (size < 4) return 0;
  FakeDevices devices;
  platform::Host host = FakeHost(devices);
  console::DoorConsole door(host);
  console::InstallConsoleHooks(door);
  StartFakeDoor();
  node.Write("KALVOR.LIB", "HI Hello there, how are you?\r\nBRB Be right back /SYSOP\r\nTY Thank you /USER\r\n");
  records::sessionInfo.homeDir = node.Path() + "/";
  try {
    chat::ChatSession chat;
    LoadLibrary(door, chat.library);
    UseDefaultLayout(chat);
    const chat::Geometry chosen{data[0], data[1], data[2], data[3]};
    if (GeometryWithinLimits(chosen)) SetGeometry(chat.callerWindow, chosen);
    chat.callerWindow.side = chat::ChatSide::caller;
    ClearWindow(door, chat.callerWindow);
    for (std::size_t i = 4; i < size; ++i) {
      if (TypeChar(door, chat, chat.callerWindow, data[i], false)) RedrawChat(door, chat, false);
      AbortUnlessInside(chat.callerWindow);
    }
  } catch (const DoorExit&) {
  }
  return 0;
}
