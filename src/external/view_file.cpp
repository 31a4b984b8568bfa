#include "external/view_file.h"

#include <string>

#include "console/bottom_prompt.h"
#include "console/display_file.h"
#include "console/door_console.h"
#include "console/edit_line.h"
#include "core/formatters.h"
#include "console/input.h"
#include "console/status_line.h"
#include "platform/files.h"
#include "records/caller_info.h"

namespace {
constexpr uint16_t kShowingSomethingText = 10;

// The sysop types the file name on the bottom row; the screen is put back
// as it was.
std::string AskFileName(DoorConsole& door) {
  Text<255> name;
  const BottomPrompt before = OpenBottomPrompt(door, "File to show : ");
  EditLocalLine(door, name, 255);
  CloseBottomPrompt(door, before, BottomRowAfter::kKept);
  return name.str();
}

bool IsStopKey(uint8_t key) { return UpperKey(key) == 'S'; }
}  // namespace

void ViewFile(DoorConsole& door) {
  PhaseScope phase(door, DoorPhase::kFileView);
  NoticeLine(door, kShowingSomethingText);
  std::string name = AskFileName(door);
  if (name.empty()) return;
  if (name.find('.') == std::string::npos) name += callerInfo.ansi ? ".ANS" : ".ASC";

  FileReader file;
  if (file.Open(*door.host.files, name) != kDosOk && callerInfo.ansi) {
    LocalScreen(door).SetWindow(1, 1, door.console.screenColumns, door.console.screenRows);
    SetForeground(door, 7);
    SetBackground(door, 0);
    std::size_t dot = name.find('.');
    if (UpperText(name.substr(dot + 1, 3)) == "ANS") name.replace(dot + 1, std::string::npos, "ASC");
    file.Open(*door.host.files, name);
  }
  if (!file.IsOpen()) {
    LocalWriteLine(door, "Error: " + name + " not found");
    return;
  }

  DiscardWaitingKeys(door);
  RenderBlocks(door, file, [&door] { return KeyWaiting(door) && IsStopKey(GetKey(door)); });
  file.Close();

  const uint8_t foreground = door.console.currentForeground, background = door.console.currentBackground;
  SetForeground(door, 15);
  WaitForKeyIn(door, "\r");
  SetForeground(door, foreground);
  SetBackground(door, background);
  PutLine(door, "");
  DrawStatusLine(door);
}
