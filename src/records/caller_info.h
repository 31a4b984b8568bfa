#pragma once
#include <cstdint>

#include "core/text.h"

namespace records {

struct CallerInfo {
  core::Text<35> userName;
  core::Text<25> location;
  bool ansi = true;
  bool avatar = false;
  uint16_t security = 0;
  bool securityKnown = false;  // read from the drop file, or set by the sysop
  uint16_t minutesLeft = 0;
  uint16_t node = 0;
  core::Text<60> pageReason;
  bool wantsChat = false;
  bool notAvailable = false;
  bool noSound = false;
  bool alwaysPage = false;
  bool alwaysSound = false;
  uint16_t screenLines = 23;
};

extern CallerInfo callerInfo;

}  // namespace records
