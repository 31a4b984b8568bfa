#pragma once
#include <cstdint>

struct StatusState {
  uint8_t statusPage = 1;
  bool statusRefreshDue = true;
  bool autoZmodemReceive = false;
};

extern StatusState status;

void DrawStatusLine();
void RemoveStatusArea();              // F10
void ToggleAutoZmodemReceive();       // Alt-F1
