#pragma once
#include <cstdint>

namespace console {

struct DoorConsole;

// The status page that stands for the status area removed (F10).
constexpr uint8_t kNoStatusArea = 10;

struct StatusState {
  uint8_t statusPage = 1;
  bool statusRefreshDue = true;
  bool autoZmodemReceive = false;
};

void DrawStatusLine(DoorConsole& door);
void RemoveStatusArea(DoorConsole& door);              // F10
void ToggleAutoZmodemReceive(DoorConsole& door);       // Alt-F1

}  // namespace console
