/*
 * Divides the local screen into a text window and two status rows below it. A draw saves the
 * cursor and colours, makes the status rows the window, fills them, sets the text window again and
 * only then puts the cursor back, since cursor positions count from the window's corner. The page
 * number decides whether the rows exist, and a flag lets other code ask for a later redraw.
 */
#include "console/text/status_line.h"

#include <algorithm>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/status_pages.h"
#include "platform/host.h"

namespace console {

namespace {
constexpr uint8_t kStatusColours = 0x70;   // black on light grey

struct SavedPlace {
  int column, row;
  uint8_t foreground, background;
};

// Call this before changing the window, or the cursor read belongs to the wrong one.
SavedPlace RememberPlace(DoorConsole& door) {
  const core::TextScreen& screen = LocalScreen(door);
  return {screen.CursorX(), screen.CursorY(), door.console.currentForeground, door.console.currentBackground};
}

void RestorePlace(DoorConsole& door, const SavedPlace& place) {
  LocalScreen(door).GotoXY(place.column, place.row);
  SetLocalColour(door, place.foreground, place.background);
}

// When the cursor stands in one of the two bottom rows, the text scrolls up
// until that row is the last one above the status area.
void ClearTheWayForStatusRows(DoorConsole& door, SavedPlace& place) {
  // On 25 rows this is 23: a cursor in row 25 scrolls the text twice and ends in row 23, still on
  // its own line.
  const int lastTextRow = ScreenRows(door) - 2;
  core::TextScreen& screen = LocalScreen(door);
  for (int row = place.row; row > lastTextRow; --row) screen.ScrollWindowUp();
  // The inner maximum keeps the row at 1 on a screen of only two rows.
  place.row = std::min(place.row, std::max(lastTextRow, 1));
}

void SetTextWindow(DoorConsole& door, int lastRow) { LocalScreen(door).SetWindow(1, 1, ScreenColumns(door), lastRow); }
}  // namespace

void DrawStatusLine(DoorConsole& door) {
  SavedPlace place = RememberPlace(door);
  core::TextScreen& screen = LocalScreen(door);
  if (door.status.statusPage != kNoStatusArea) {
    // Scrolls the current window, so it must run while the text window is still set.
    ClearTheWayForStatusRows(door, place);
    screen.SetWindow(1, ScreenRows(door) - 1, ScreenColumns(door), ScreenRows(door));
    screen.SetAttribute(kStatusColours);
    screen.ClearWindow();
    DrawStatusPage(door, door.status.statusPage);
  }
  SetTextWindow(door, door.status.statusPage == kNoStatusArea ? ScreenRows(door) : ScreenRows(door) - 2);
  screen.SetAttribute(0x07);
  RestorePlace(door, place);
}

void RemoveStatusArea(DoorConsole& door) {
  // Set first, so that the closing DrawStatusLine paints no page and leaves the text the whole
  // screen.
  door.status.statusPage = kNoStatusArea;
  SavedPlace place = RememberPlace(door);
  ClearTheWayForStatusRows(door, place);
  core::TextScreen& screen = LocalScreen(door);
  screen.SetWindow(1, ScreenRows(door) - 1, ScreenColumns(door), ScreenRows(door));
  screen.ClearWindow();
  SetTextWindow(door, ScreenRows(door));
  // DrawStatusLine reads the cursor afresh, so it has to be back in place by now.
  screen.GotoXY(place.column, place.row);
  DrawStatusLine(door);
}

bool AutoZmodemReceiveOn(const DoorConsole& door) { return door.status.autoZmodemReceive; }

void ShowStatusPage(DoorConsole& door, uint8_t page) {
  door.status.statusPage = page;
  DrawStatusLine(door);
}

void RequestStatusRedraw(DoorConsole& door) { door.status.statusRefreshDue = true; }

void RedrawStatusIfDue(DoorConsole& door) {
  // The flag starts out true, so the first call draws the area.
  if (!door.status.statusRefreshDue) return;
  DrawStatusLine(door);
  door.status.statusRefreshDue = false;
}

int TextWindowBottom(const DoorConsole& door) {
  return door.status.statusPage == kNoStatusArea ? ScreenRows(door) : std::max(1, ScreenRows(door) - 2);
}

// Does not look at the page number. CloseBottomPrompt follows it with DrawStatusLine, which widens
// the window again when the area is removed.
void SetWindowAboveStatus(DoorConsole& door) { LocalScreen(door).SetWindow(1, 1, ScreenColumns(door), ScreenRows(door) - 2); }

void ToggleAutoZmodemReceive(DoorConsole& door) {
  door.status.autoZmodemReceive = !door.status.autoZmodemReceive;
  SavedPlace place = RememberPlace(door);
  core::TextScreen& screen = LocalScreen(door);
  screen.SetWindow(1, ScreenRows(door), ScreenColumns(door), ScreenRows(door));
  screen.SetAttribute(kStatusColours);
  screen.ClearWindow();
  screen.Write("Auto Z-Modem receive (in chat) : ");
  screen.Write(door.status.autoZmodemReceive ? "ON" : "OFF");
  // With the area removed, text on 25 rows now ends at row 24 to spare the message. Otherwise it
  // ends at 23 as usual, and the message covers the lower status row until the next draw.
  SetTextWindow(door, door.status.statusPage == kNoStatusArea ? ScreenRows(door) - 1 : ScreenRows(door) - 2);
  RestorePlace(door, place);
}

}  // namespace console
