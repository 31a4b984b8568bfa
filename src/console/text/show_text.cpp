/*
 * Looks up texts by number and shows each as marked text or through a display file, noting in the
 * door which it was. Notices use the same path, with colours and position chosen by whether a
 * ChatScreen object is alive.
 */
#include "console/text/show_text.h"

#include <string>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/display_file.h"
#include "console/text/marked_text.h"
#include "console/text/status_line.h"
#include "records/caller_info.h"
#include "records/language_table.h"

namespace console {

namespace {

void ShowTextFile(DoorConsole& door, std::string_view fileName) {
  // Entry 0 is the path prefix and is joined as it stands, so it must bring its own separator.
  std::string path = records::languageTable.texts[0].str() + std::string(fileName);
  uint8_t savedPage = door.status.statusPage;
  // A status redraw while the file is shown now paints no rows over it; the page returns
  // afterwards.
  door.status.statusPage = kNoStatusArea;
  SetWholeScreenWindow(door);
  if (ShowDisplayFile(door, path, "", "")) door.textShownFromFile = true;
  door.status.statusPage = savedPage;
  DrawStatusLine(door);
}
}  // namespace

void showText(DoorConsole& door, uint16_t n, bool withLineEnd) {
  if (n >= records::languageTable.texts.size()) return;
  std::string_view text = records::languageTable.texts[n].view();
  if (!text.empty() && text.front() == '@') {
    ShowTextFile(door, text.substr(1));
    return;
  }
  door.textShownFromFile = false;
  if (withLineEnd)
    PutMarkedLine(door, text);
  else
    PutMarked(door, text);
}

bool LastTextFromDisplayFile(const DoorConsole& door) { return door.textShownFromFile; }

void NoticeLine(DoorConsole& door, uint16_t textNumber) {
  if (door.console.chatScreenActive) {
    MoveCursor(door, 1, static_cast<uint8_t>(records::callerInfo.screenLines));
    SetBackground(door, 1);
    SetForeground(door, 14);
    ClearToLineEnd(door);
    // No line end here, as one in the bottom row would scroll the chat screen.
    showText(door, textNumber, false);
    SetBackground(door, 0);
  } else {
    SetBackground(door, 0);
    SetForeground(door, 12);
    showText(door, textNumber, true);
  }
}

// The flag is not a count: the first of two overlapping objects to end would clear it.
ChatScreen::ChatScreen(DoorConsole& door) : door_(door) { door.console.chatScreenActive = true; }

ChatScreen::~ChatScreen() { door_.console.chatScreenActive = false; }

}  // namespace console
