/*
 * Shows an entry of the language table, either as marked text or, when it begins with "@", through
 * the display file it names.
 */
#include "console/show_text.h"

#include <string>

#include "console/display_file.h"
#include "console/door_console.h"
#include "console/status_line.h"
#include "records/language_table.h"

namespace console {

namespace {

void ShowTextFile(DoorConsole& door, std::string_view fileName) {
  std::string path = records::languageTable.texts[0].str() + std::string(fileName);
  uint8_t savedPage = door.status.statusPage;
  // The status area is switched off and the window opened to all rows while the file is shown. The
  // page must be put back before DrawStatusLine, which draws whatever page is set.
  door.status.statusPage = kNoStatusArea;
  LocalScreen(door).SetWindow(1, 1, door.console.screenColumns, door.console.screenRows);
  if (ShowDisplayFile(door, path, "", "")) door.textShownFromFile = true;
  door.status.statusPage = savedPage;
  DrawStatusLine(door);
}
}  // namespace

void showText(DoorConsole& door, uint16_t n, bool withLineEnd) {
  // A number past the table shows nothing and leaves textShownFromFile unchanged.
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

}  // namespace console
