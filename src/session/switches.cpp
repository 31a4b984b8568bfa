#include "session/switches.h"

#include <algorithm>
#include <string>

#include "console/door_console.h"
#include "core/formatters.h"
#include "console/kalvor_files.h"
#include "machine/random.h"
#include "machine/random_seed.h"
#include "platform/options.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// /MR: one of the screen sets 1 to the highest number among the files, drawn
// whether or not that file exists.
void ChooseRandomScreenSet(DoorConsole& door) {
  const int highest = HighestKalvorFileNumber(*door.host.files, "SCR");
  if (highest < 1) return;
  const uint16_t drawn = RandomFromClock(*door.host.clock).Below(static_cast<uint16_t>(highest));
  sessionInfo.screenSetNumber = static_cast<uint8_t>(1 + drawn);
}

// The first rule that matches applies; "/N" comes first, so every argument
// beginning with it is a node switch.
void ReadSwitch(DoorConsole& door, const std::string& argument) {
  std::string upper = UpperText(argument);
  std::string_view rest = std::string_view(argument).substr(std::min<std::size_t>(2, argument.size()));
  if (StartsWith(upper, "/N")) {
    callerInfo.node = static_cast<uint16_t>(ParseNumber(rest));
  } else if (StartsWith(upper, "/M")) {
    if (UpperText(rest) == "R")
      ChooseRandomScreenSet(door);
    else
      sessionInfo.screenSetNumber = static_cast<uint8_t>(ParseNumber(rest));
  } else if (StartsWith(upper, "/Y")) {
    sessionInfo.pageMode = true;
  } else if (StartsWith(upper, "/D")) {
    sessionInfo.dropFilePath = rest;
  } else if (StartsWith(upper, "/LANG")) {
    sessionInfo.languageName = std::string_view(argument).substr(5);
  }
}

}  // namespace

void ReadSwitches(DoorConsole& door, const HostOptions& options) {
  sessionInfo.linkNamed = !options.link.empty();
  sessionInfo.door32Path = options.door32;
  sessionInfo.pageCommand = options.pageCommand;
  sessionInfo.arguments = options.switches;
  for (const std::string& argument : sessionInfo.arguments) ReadSwitch(door, argument);
}
