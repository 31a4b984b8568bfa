#include "console/text/edit_line.h"

#include <algorithm>
#include <optional>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/output/remote_link.h"
#include "core/formatters.h"
#include "machine/multitasker.h"
#include "core/key_codes.h"
#include "platform/signals.h"
#include "platform/host.h"
#include "records/caller_info.h"

namespace console {

namespace {
constexpr uint8_t kServedHotKey = 255;
constexpr std::string_view kRubOut = "\x08 \x08";
// Waits for a local key without looking at the caller's side: the Idle
// only sleeps here (it shows the screen first); the line is neither read
// nor watched, and bytes the caller sends meanwhile do not wake it twice.
// A hang-up signal is a lost carrier as everywhere, and the end signals end
// the door in the wait. Nothing when the terminal is gone.
std::optional<uint8_t> NextLocalKey(DoorConsole& door) {
  while (!LocalKeyAvailable(door)) {
    if (door.host.console->InputGone()) return std::nullopt;
    if (platform::HangupSignalled()) CheckCarrier(door);
    door.host.idle->Wait(platform::Idle::kNoDeadline);
  }
  return ReadLocalKey(door);
}
}  // namespace

void EditLine(DoorConsole& door, core::Text<255>& text, uint8_t maxLength) {
  PutText(door, text);
  std::size_t max = std::max<std::size_t>(maxLength, text.length());
  if (records::callerInfo.ansi) {
    const auto room = static_cast<uint8_t>(max - text.length());
    PutText(door, core::RepeatChar(' ', room));
    PutText(door, core::RepeatChar(core::kBackspace, room));
  }
  uint8_t key = 0;
  do {
    if (!KeyWaiting(door)) {
      ReleaseTimeSlice(door.host);
      continue;
    }
    key = GetKey(door);
    if (key == core::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        PutText(door, kRubOut);
      }
    } else if (key != core::kEnter && key != kServedHotKey && key >= 0x20 && text.length() < max) {
      text += static_cast<char>(key);
      PutChar(door, key);
    }
  } while (key != core::kEnter);
}

void EditLocalLine(DoorConsole& door, core::Text<255>& text, uint8_t maxLength) {
  core::TextScreen& screen = LocalScreen(door);
  screen.Write(text);
  std::size_t max = std::max<std::size_t>(maxLength, text.length());
  bool first = true;
  uint8_t key = 0;
  do {
    std::optional<uint8_t> next = NextLocalKey(door);
    if (!next) {
      text.clear();  // a terminal that is gone answers nothing
      return;
    }
    key = *next;
    if (key == 0) {
      (void)NextLocalKey(door);  // the scan code of an extended key
      continue;
    }
    if (key == core::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        screen.Write(kRubOut);
        first = false;
      }
      continue;
    }
    if (key < 0x20 || key >= 0x7F) continue;
    if (first) {
      for (std::size_t i = 0; i < text.length(); ++i) screen.Write(kRubOut);
      text.clear();
      first = false;
    }
    if (text.length() < max) {
      text += static_cast<char>(key);
      screen.Write(key);
    }
  } while (key != core::kEnter);
}

}  // namespace console
