#include <string>

#include "console/bottom_prompt.h"
#include "console/display_blocks.h"
#include "console/display_file.h"
#include "console/door_console.h"
#include "console/formatters.h"
#include "console/input.h"
#include "console/status_line.h"
#include "external/sysop_actions.h"
#include "platform/files.h"
#include "records/caller_info.h"

namespace {
constexpr uint16_t kShowingSomethingText = 10;

// The sysop types the file name on the bottom row; the screen is put back
// as it was.
std::string AskFileName() {
  Text<255> name;
  const BottomPrompt before = OpenBottomPrompt("File to show : ");
  EditLocalLine(name, 255);
  CloseBottomPrompt(before, BottomRowAfter::kKept);
  return name.str();
}

bool IsStopKey(uint8_t key) { return UpperKey(key) == 'S'; }
}  // namespace

void ViewFile() {
  NoticeLine(kShowingSomethingText);
  std::string name = AskFileName();
  if (name.empty()) return;
  if (name.find('.') == std::string::npos) name += callerInfo.ansi ? ".ANS" : ".ASC";

  FileReader file;
  if (file.Open(name) != kDosOk && callerInfo.ansi) {
    LocalScreen().SetWindow(1, 1, console.screenColumns, console.screenRows);
    SetForeground(7);
    SetBackground(0);
    std::size_t dot = name.find('.');
    if (UpperText(name.substr(dot + 1, 3)) == "ANS") name.replace(dot + 1, std::string::npos, "ASC");
    file.Open(name);
  }
  if (!file.IsOpen()) {
    LocalWriteLine("Error: " + name + " not found");
    return;
  }

  DiscardWaitingKeys();
  RenderBlocks(file, [] { return KeyArrived() && IsStopKey(GetKey()); });
  file.Close();

  const uint8_t foreground = console.currentForeground, background = console.currentBackground;
  SetForeground(15);
  WaitForKeyIn("\r");
  SetForeground(foreground);
  SetBackground(background);
  PutLine("");
  DrawStatusLine();
}
