#pragma once
#include <cstdint>

#include "core/text.h"

struct CallerInfo {
  Text<35> userName;
  Text<25> location;
  bool ansi = true;
  bool avatar = false;
  uint16_t security = 0;
  bool securityKnown = false;  // read from the drop file, or set by the sysop
  uint16_t minutesLeft = 0;
  uint16_t node = 0;
  Text<60> pageReason;
  bool wantsChat = false;
  bool notAvailable = false;
  bool noSound = false;
  bool alwaysPage = false;
  bool alwaysSound = false;
  uint16_t screenLines = 23;
};

extern CallerInfo callerInfo;
