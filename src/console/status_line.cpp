/*
 * Keeps a status area in the two bottom rows of the local screen and the text window above it.
 * Each public call remembers the cursor and colours, points the window at the status rows to draw
 * or clear them, then sets the text window again and puts the cursor back. door.status.statusPage
 * decides whether the area exists and which page it shows.
 */
#include "console/status_line.h"

#include <algorithm>

#include "console/door_console.h"
#include "console/status_pages.h"
#include "platform/host.h"

namespace console {

namespace {
constexpr uint8_t kStatusColours = 0x70;   // black on light grey

struct SavedPlace {
  int column, row;
  uint8_t foreground, background;
};

SavedPlace RememberPlace(DoorConsole& door) {
  const core::TextScreen& screen = LocalScreen(door);
  // The colours are those recorded for the caller, not the screen's attribute, so a colour set
  // through SetLocalColour alone is not brought back.
  return {screen.CursorX(), screen.CursorY(), door.console.currentForeground, door.console.currentBackground};
}

void RestorePlace(DoorConsole& door, const SavedPlace& place) {
  LocalScreen(door).GotoXY(place.column, place.row);
  SetLocalColour(door, place.foreground, place.background);
}

int ScreenColumns(DoorConsole& door) { return door.console.screenColumns; }
int ScreenRows(DoorConsole& door) { return door.console.screenRows; }

// When the cursor stands in one of the two bottom rows, the text scrolls up
// until that row is the last one above the status area.
void ClearTheWayForStatusRows(DoorConsole& door, SavedPlace& place) {
  // With 25 rows this is 23: a cursor in row 25 scrolls the text up twice and is then put in row
  // 23.
  const int lastTextRow = ScreenRows(door) - 2;
  core::TextScreen& screen = LocalScreen(door);
  for (int row = place.row; row > lastTextRow; --row) screen.ScrollWindowUp();
  // The inner max keeps the row at 1 or more on a screen of two rows or fewer.
  place.row = std::min(place.row, std::max(lastTextRow, 1));
}

void SetTextWindow(DoorConsole& door, int lastRow) { LocalScreen(door).SetWindow(1, 1, ScreenColumns(door), lastRow); }
}  // namespace

void DrawStatusLine(DoorConsole& door) {
  SavedPlace place = RememberPlace(door);
  core::TextScreen& screen = LocalScreen(door);
  if (door.status.statusPage != kNoStatusArea) {
    ClearTheWayForStatusRows(door, place);
    screen.SetWindow(1, ScreenRows(door) - 1, ScreenColumns(door), ScreenRows(door));
    screen.SetAttribute(kStatusColours);
    screen.ClearWindow();
    DrawStatusPage(door, door.status.statusPage);
  }
  // The text window must be back before RestorePlace, because the cursor position counts within
  // the window.
  SetTextWindow(door, door.status.statusPage == kNoStatusArea ? ScreenRows(door) : ScreenRows(door) - 2);
  screen.SetAttribute(0x07);
  RestorePlace(door, place);
}

void RemoveStatusArea(DoorConsole& door) {
  // Set first, so that the closing DrawStatusLine draws no page and only restores the full window,
  // the cursor and the colours.
  door.status.statusPage = kNoStatusArea;
  SavedPlace place = RememberPlace(door);
  ClearTheWayForStatusRows(door, place);
  core::TextScreen& screen = LocalScreen(door);
  screen.SetWindow(1, ScreenRows(door) - 1, ScreenColumns(door), ScreenRows(door));
  screen.ClearWindow();
  SetTextWindow(door, ScreenRows(door));
  screen.GotoXY(place.column, place.row);
  DrawStatusLine(door);
}

void ToggleAutoZmodemReceive(DoorConsole& door) {
  door.status.autoZmodemReceive = !door.status.autoZmodemReceive;
  SavedPlace place = RememberPlace(door);
  core::TextScreen& screen = LocalScreen(door);
  screen.SetWindow(1, ScreenRows(door), ScreenColumns(door), ScreenRows(door));
  screen.SetAttribute(kStatusColours);
  screen.ClearWindow();
  screen.Write("Auto Z-Modem receive (in chat) : ");
  screen.Write(door.status.autoZmodemReceive ? "ON" : "OFF");
  // Without a status area the window still ends one row early, at 24 of 25, so that text does not
  // overwrite the message in the bottom row.
  SetTextWindow(door, door.status.statusPage == kNoStatusArea ? ScreenRows(door) - 1 : ScreenRows(door) - 2);
  RestorePlace(door, place);
}

}  // namespace console
