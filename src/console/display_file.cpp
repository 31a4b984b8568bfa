#include "console/display_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console_render.h"
#include "console/door_console.h"
#include "core/formatters.h"
#include "console/input.h"
#include "console/remote_link.h"
#include "machine/multitasker.h"
#include "platform/files.h"
#include "core/key_codes.h"
#include "records/caller_info.h"

namespace console {

namespace {
constexpr uint16_t kSmallestScreen = 24;
// Whether a look at the keys is due is asked after the first block and then
// after every eighth: a block takes well under a microsecond, a look is due
// every kArrivalLookMs.
constexpr std::size_t kBlocksPerClockRead = 8;

// The extension of the ANSI variant: the one made for the caller's screen
// length when there is one (.A50 before .A43), else .ANS.
std::string AnsiExtension(const DoorConsole& door, const std::string& base) {
  for (int lines = records::callerInfo.screenLines; lines >= kSmallestScreen; --lines) {
    std::string extension = ".A" + core::NumberText(lines);
    if (door.host.files->FileExists(base + extension)) return extension;
  }
  return ".ANS";
}

bool InSet(std::string_view keys, uint8_t key) { return keys.find(static_cast<char>(key)) != std::string_view::npos; }

uint8_t WaitForAnyKey(DoorConsole& door) {
  while (!KeyWaiting(door)) ReleaseTimeSlice(door.host);
  return GetKey(door);
}
}  // namespace

uint8_t UpperKey(uint8_t key) { return static_cast<uint8_t>(core::UpperLetter(static_cast<char>(key))); }

void DiscardWaitingKeys(DoorConsole& door) {
  for (std::size_t n = 0; n < kMaxDiscardedInput && KeyWaiting(door); ++n) GetKey(door);
}

void RenderBlocks(DoorConsole& door, platform::FileReader& file, const std::function<bool()>& stopAtLook) {
  std::vector<char> piece(kDisplayPiece);
  // The sink lives for the whole file, so its bytes go out in large sends;
  // they are sent while remoteOnly is raised, so the local screen has them
  // from the renderer alone.
  ConsoleRenderSink sink(door);
  std::size_t block = 0;
  for (bool ended = false; !ended;) {
    std::size_t got = file.Read(piece.data(), piece.size());
    if (const void* ctrlZ = std::memchr(piece.data(), core::kCtrlZ, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - piece.data());
      ended = true;
    }
    if (got == 0) break;
    for (std::size_t at = 0; at < got; at += kDisplayBlock) {
      door.console.remoteOnly = true;
      door.renderer.Render(std::string_view(piece.data() + at, std::min(kDisplayBlock, got - at)), sink);
      if (sink.GatheredSize() >= kDisplaySend) sink.SendGathered();
      if (block++ % kBlocksPerClockRead != 0 || !KeyLookDue(door)) continue;
      sink.SendGathered();
      door.console.remoteOnly = false;
      if (stopAtLook()) return;
    }
  }
  sink.SendGathered();
  door.console.remoteOnly = false;
}

bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy) {
  std::string base(name);
  std::size_t tail = base.size() > 4 ? base.size() - 4 : 0;
  if (std::size_t dot = base.find('.', tail); dot != std::string::npos) base.erase(dot);

  platform::FileReader file;
  bool ansi = records::callerInfo.ansi;
  for (;;) {
    std::string extension = ansi ? AnsiExtension(door, base) : ".ASC";
    if (file.Open(*door.host.files, base + extension)) break;
    if (!ansi) return false;
    ansi = false;
  }

  DiscardWaitingKeys(door);
  RenderBlocks(door, file, [&] {
    if (stopKeys.empty() || !KeyWaiting(door)) return false;
    uint8_t key = UpperKey(GetKey(door));
    if (InSet(stopKeys, key)) {
      if (stoppedBy) *stoppedBy = key;
      return true;
    }
    if (InSet(pauseKeys, key)) WaitForAnyKey(door);
    return false;
  });
  return true;
}

uint8_t WaitForKeyIn(DoorConsole& door, std::string_view keys) {
  uint8_t key = 255;
  do {
    if (KeyWaiting(door))
      key = UpperKey(GetKey(door));
    else
      ReleaseTimeSlice(door.host);
  } while (!InSet(keys, key));
  return key;
}

}  // namespace console
