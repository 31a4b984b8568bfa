#include "console/display_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_render.h"
#include "console/door_console.h"
#include "console/formatters.h"
#include "console/input.h"
#include "machine/multitasker.h"
#include "platform/files.h"
#include "records/caller_info.h"

namespace {
constexpr uint16_t kSmallestScreen = 24;

// The extension of the ANSI variant: the one made for the caller's screen
// length when there is one (.A50 before .A43), else .ANS.
std::string AnsiExtension(const DoorConsole& door, const std::string& base) {
  for (int lines = callerInfo.screenLines; lines >= kSmallestScreen; --lines) {
    std::string extension = ".A" + NumberText(lines);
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

uint8_t UpperKey(uint8_t key) { return static_cast<uint8_t>(UpperText(std::string(1, static_cast<char>(key)))[0]); }

void DiscardWaitingKeys(DoorConsole& door) {
  while (KeyWaiting(door)) GetKey(door);
}

void RenderBlocks(DoorConsole& door, FileReader& file, const std::function<bool()>& stopAfterBlock) {
  std::vector<char> piece(kDisplayPiece);
  for (;;) {
    const std::size_t got = file.Read(piece.data(), piece.size());
    if (got == 0) return;
    for (std::size_t at = 0; at < got; at += kDisplayBlock) {
      // remoteOnly is raised for each block alone: a hot-key served between
      // two blocks draws and sends as it always does.
      door.console.remoteOnly = true;
      LocalRender(door, std::string_view(piece.data() + at, std::min(kDisplayBlock, got - at)));
      door.console.remoteOnly = false;
      if (stopAfterBlock()) return;
    }
  }
}

bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy) {
  std::string base(name);
  std::size_t tail = base.size() > 4 ? base.size() - 4 : 0;
  if (std::size_t dot = base.find('.', tail); dot != std::string::npos) base.erase(dot);

  FileReader file;
  bool ansi = callerInfo.ansi;
  for (;;) {
    std::string extension = ansi ? AnsiExtension(door, base) : ".ASC";
    if (file.Open(*door.host.files, base + extension) == kDosOk) break;
    if (!ansi) return false;
    ansi = false;
  }

  DiscardWaitingKeys(door);
  RenderBlocks(door, file, [&] {
    if (stopKeys.empty() || !KeyArrived(door)) return false;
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
