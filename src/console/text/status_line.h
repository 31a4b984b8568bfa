#pragma once
// The status area: the two bottom rows of the local screen, showing one of
// the status pages, or none (F10).
#include <cstdint>

namespace console {

struct DoorConsole;

void DrawStatusLine(DoorConsole& door);
void RemoveStatusArea(DoorConsole& door);              // F10
void ToggleAutoZmodemReceive(DoorConsole& door);       // Alt-F1
[[nodiscard]] bool AutoZmodemReceiveOn(const DoorConsole& door);
// Page 1 to 9, drawn at once.
void ShowStatusPage(DoorConsole& door, uint8_t page);
// The status area drawn again at the key reader's next look, or now when
// due.
void RequestStatusRedraw(DoorConsole& door);
void RedrawStatusIfDue(DoorConsole& door);
// The last row of the text above the status area (the screen's last with
// the status area removed).
[[nodiscard]] int TextWindowBottom(const DoorConsole& door);
// The local text window: rows 1 to the screen's rows - 2.
void SetWindowAboveStatus(DoorConsole& door);

}  // namespace console
