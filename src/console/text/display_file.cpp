#include "console/text/display_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/keys/input.h"
#include "console/keys/key_waits.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/console_render.h"
#include "core/formatters.h"
#include "core/key_codes.h"
#include "platform/files.h"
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
std::string AnsiExtension(const platform::Files& files, const std::string& base) {
  for (int lines = records::callerInfo.screenLines; lines >= kSmallestScreen; --lines) {
    std::string extension = ".A" + core::NumberText(lines);
    if (files.FileExists(base + extension)) return extension;
  }
  return ".ANS";
}
}  // namespace

void RenderBlocks(DoorConsole& door, platform::FileReader& file, const std::function<bool()>& stopAtLook) {
  std::vector<char> piece(kDisplayPiece);
  // The sink lives for the whole file, so its bytes go out in large sends;
  // they go to the caller alone, so the local screen has them from the
  // renderer alone.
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
      {
        RemoteOnly callerOnly(door);
        door.renderer.Render(std::string_view(piece.data() + at, std::min(kDisplayBlock, got - at)), sink);
        if (sink.GatheredSize() >= kDisplaySend) sink.SendGathered();
        if (block++ % kBlocksPerClockRead != 0 || !KeyLookDue(door)) continue;
        sink.SendGathered();
      }
      if (stopAtLook()) return;
    }
  }
  RemoteOnly callerOnly(door);
  sink.SendGathered();
}

bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy) {
  std::string base(name);
  std::size_t tail = base.size() > 4 ? base.size() - 4 : 0;
  if (std::size_t dot = base.find('.', tail); dot != std::string::npos) base.erase(dot);

  platform::FileReader file;
  bool ansi = records::callerInfo.ansi;
  for (;;) {
    std::string extension = ansi ? AnsiExtension(*door.host.files, base) : ".ASC";
    if (file.Open(*door.host.files, base + extension)) break;
    if (!ansi) return false;
    ansi = false;
  }

  DiscardWaitingKeys(door);
  RenderBlocks(door, file, [&] {
    if (stopKeys.empty() || !KeyWaiting(door)) return false;
    uint8_t key = UpperKey(GetKey(door));
    if (KeyInSet(stopKeys, key)) {
      if (stoppedBy) *stoppedBy = key;
      return true;
    }
    if (KeyInSet(pauseKeys, key)) WaitForAnyKey(door);
    return false;
  });
  return true;
}

}  // namespace console
