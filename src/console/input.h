#pragma once
#include <cstdint>
#include <string>

#include "platform/text.h"

struct InputState {
  bool localKeyPending = false;
  bool localKey = false;
  bool hotKeysEnabled = true;
  uint8_t lastMinuteSeen = 0;
  bool idleWarningPending = false;
  uint8_t idleWarningCount = 0;
};

extern InputState input;

void StartInput();            // last minute seen := the clock's minute
bool KeyWaiting();
uint8_t GetKey();
// Reads the scan code that follows a 0 from the local keyboard.
uint8_t ReadExtendedCode();
void EditLine(Text<255>& text, uint8_t maxLength);
void EditLocalLine(Text<255>& text, uint8_t maxLength);
void WaitSeconds(uint8_t seconds);
bool LeftShiftDown();
bool RightShiftDown();
bool ScrollLockOn();
