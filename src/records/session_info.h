#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace records {

constexpr std::size_t kExitInfoSize = 2363;

struct SessionInfo {
  core::Text<255> dropFilePath = "DORINFO1.DEF";
  bool pageMode = false;
  uint8_t screenSetNumber = 0;
  core::Text<255> languageName;
  core::Text<255> homeDir;
  uint8_t comPortIndex = 0;
  uint16_t baudRate = 0;
  // A DOOR32.SYS names the line itself: its comm type (0 local, 1 serial,
  // 2 telnet) and the descriptor the BBS left open (-1: none).
  uint8_t commType = 0;
  int commHandle = -1;
  bool linkNamed = false;  // --link was given
  core::Text<255> door32Path;   // --door32=PATH
  core::Text<255> pageCommand;  // --page-command=COMMAND
  core::Text<80> bbsName;
  bool remote = false;
  core::Text<255> sysopName;
  core::Text<15> versionText;
  core::Text<79> bannerLine;
  core::Text<255> programTitle;
  std::array<uint8_t, kExitInfoSize> exitInfoImage{};
  bool exitInfoLoaded = false;
  // Argument 0, and the arguments 1 to the last that are no "--" options
  // (the switches), in their order.
  std::string programPath;
  std::vector<std::string> arguments;
};

extern SessionInfo sessionInfo;

}  // namespace records
