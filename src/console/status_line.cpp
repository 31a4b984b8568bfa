#include "console/status_line.h"

#include <algorithm>

#include "console/door_console.h"
#include "console/status_pages.h"
#include "platform/host.h"

StatusState status;

namespace {
constexpr uint8_t kNoStatusArea = 10;
constexpr uint8_t kStatusColours = 0x70;   // black on light grey

struct SavedPlace {
  int column, row;
  uint8_t foreground, background;
};

SavedPlace RememberPlace() {
  const TextScreen& screen = LocalScreen();
  return {screen.CursorX(), screen.CursorY(), console.currentForeground, console.currentBackground};
}

void RestorePlace(const SavedPlace& place) {
  LocalScreen().GotoXY(place.column, place.row);
  SetLocalColour(place.foreground, place.background);
}

int ScreenColumns() { return console.screenColumns; }
int ScreenRows() { return console.screenRows; }

// When the cursor stands in one of the two bottom rows, the text scrolls up
// until that row is the last one above the status area.
void ClearTheWayForStatusRows(SavedPlace& place) {
  const int lastTextRow = ScreenRows() - 2;
  TextScreen& screen = LocalScreen();
  for (int row = place.row; row > lastTextRow; --row) screen.ScrollWindowUp();
  place.row = std::min(place.row, std::max(lastTextRow, 1));
}

void SetTextWindow(int lastRow) { LocalScreen().SetWindow(1, 1, ScreenColumns(), lastRow); }
}  // namespace

void DrawStatusLine() {
  SavedPlace place = RememberPlace();
  TextScreen& screen = LocalScreen();
  if (status.statusPage != kNoStatusArea) {
    ClearTheWayForStatusRows(place);
    screen.SetWindow(1, ScreenRows() - 1, ScreenColumns(), ScreenRows());
    screen.SetAttribute(kStatusColours);
    screen.ClearWindow();
    DrawStatusPage(status.statusPage);
  }
  SetTextWindow(status.statusPage == kNoStatusArea ? ScreenRows() : ScreenRows() - 2);
  screen.SetAttribute(0x07);
  RestorePlace(place);
}

void RemoveStatusArea() {
  status.statusPage = kNoStatusArea;
  SavedPlace place = RememberPlace();
  ClearTheWayForStatusRows(place);
  TextScreen& screen = LocalScreen();
  screen.SetWindow(1, ScreenRows() - 1, ScreenColumns(), ScreenRows());
  screen.ClearWindow();
  SetTextWindow(ScreenRows());
  screen.GotoXY(place.column, place.row);
  DrawStatusLine();
}

void ToggleAutoZmodemReceive() {
  status.autoZmodemReceive = !status.autoZmodemReceive;
  SavedPlace place = RememberPlace();
  TextScreen& screen = LocalScreen();
  screen.SetWindow(1, ScreenRows(), ScreenColumns(), ScreenRows());
  screen.SetAttribute(kStatusColours);
  screen.ClearWindow();
  screen.Write("Auto Z-Modem receive (in chat) : ");
  screen.Write(status.autoZmodemReceive ? "ON" : "OFF");
  SetTextWindow(status.statusPage == kNoStatusArea ? ScreenRows() - 1 : ScreenRows() - 2);
  RestorePlace(place);
}
