#include "console/status_line.h"

StatusState status;
void DrawStatusLine() {}
void ServeHotKey(uint8_t) {}
void RemoveStatusArea() {}
void ToggleAutoZmodemReceive() {}
