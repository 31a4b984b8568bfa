#pragma once
#include <cstdint>

struct DoorConsole;

struct StatusState {
  uint8_t statusPage = 1;
  bool statusRefreshDue = true;
  bool autoZmodemReceive = false;
};

void DrawStatusLine(DoorConsole& door);
void RemoveStatusArea(DoorConsole& door);              // F10
void ToggleAutoZmodemReceive(DoorConsole& door);       // Alt-F1
