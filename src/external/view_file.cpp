/*
 * Asks for a file name on the bottom row, shows that file on the door's console, then waits for
 * Enter before putting the colours back and redrawing the status line. An empty name returns
 * straight after the prompt, and a file that cannot be opened ends in a local error line.
 */
#include "external/view_file.h"

#include <string>

#include "console/keys/input.h"
#include "console/keys/key_waits.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/bottom_prompt.h"
#include "console/text/display_file.h"
#include "console/text/edit_line.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "records/caller_info.h"

namespace external {

namespace {
constexpr uint16_t kShowingSomethingText = 10;

// The sysop types the file name on the bottom row; the screen is put back
// as it was.
std::string AskFileName(console::DoorConsole& door) {
  core::Text<255> name;
  const console::BottomPrompt before = OpenBottomPrompt(door, "File to show : ");
  EditLocalLine(door, name, 255);
  CloseBottomPrompt(door, before, console::BottomRowAfter::kKept);
  return name.str();
}

bool IsStopKey(uint8_t key) { return console::UpperKey(key) == 'S'; }
}  // namespace

void ViewFile(console::DoorConsole& door) {
  console::PhaseScope phase(door, console::DoorPhase::kFileView);
  NoticeLine(door, kShowingSomethingText);
  std::string name = AskFileName(door);
  if (name.empty()) return;
  // A dot anywhere counts as an extension: NEWS becomes NEWS.ANS for an ANSI caller, else
  // NEWS.ASC, while NEWS.TXT stays.
  if (name.find('.') == std::string::npos) name += records::callerInfo.ansi ? ".ANS" : ".ASC";

  platform::FileReader file;
  bool found = file.Open(*door.host.files, name).ok();
  if (!found && records::callerInfo.ansi) {
    SetWholeScreenWindow(door);
    SetForeground(door, 7);
    SetBackground(door, 0);
    std::size_t dot = name.find('.');
    // The name holds a dot by now, so NEWS.ANS is retried as NEWS.ASC; other extensions are
    // retried unchanged.
    if (core::UpperText(name.substr(dot + 1, 3)) == "ANS") name.replace(dot + 1, std::string::npos, "ASC");
    found = file.Open(*door.host.files, name).ok();
  }
  if (!found) {
    LocalWriteLine(door, "Error: " + name + " not found");
    return;
  }

  // Keys typed earlier must go first, or an old S would stop the display.
  DiscardWaitingKeys(door);
  // GetKey runs only when a key is waiting; keys other than S are consumed and ignored.
  RenderBlocks(door, file, [&door] { return KeyWaiting(door) && IsStopKey(GetKey(door)); });
  file.Close();

  const console::Colours before = CurrentColours(door);
  SetForeground(door, 15);
  WaitForKeyIn(door, "\r");
  SetForeground(door, before.foreground);
  SetBackground(door, before.background);
  PutLine(door, "");
  DrawStatusLine(door);
}

}  // namespace external
