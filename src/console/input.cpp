#include "console/input.h"

InputState input;
void StartInput() {}
bool KeyWaiting() { return false; }
uint8_t GetKey() { return 0; }
uint8_t ReadExtendedCode() { return 0; }
void EditLine(Text<255>&, uint8_t) {}
void EditLocalLine(Text<255>&, uint8_t) {}
bool LeftShiftDown() { return false; }
bool RightShiftDown() { return false; }
bool ScrollLockOn() { return false; }
