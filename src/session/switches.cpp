#include "session/switches.h"

#include <algorithm>
#include <string>

#include "console/output/door_console.h"
#include "console/text/kalvor_files.h"
#include "core/formatters.h"
#include "machine/random.h"
#include "machine/random_seed.h"
#include "platform/options.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace session {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// /MR: one of the screen sets 1 to the highest number among the files, drawn
// whether or not that file exists.
void ChooseRandomScreenSet(platform::Host& host) {
  const int highest = console::HighestKalvorFileNumber(*host.files, "SCR");
  if (highest < 1) return;
  const uint16_t drawn = RandomFromClock(*host.clock).Below(static_cast<uint16_t>(highest));
  records::sessionInfo.screenSetNumber = static_cast<uint8_t>(1 + drawn);
}

// The first rule that matches applies; "/N" comes first, so every argument
// beginning with it is a node switch.
void ReadSwitch(console::DoorConsole& door, const std::string& argument) {
  std::string upper = core::UpperText(argument);
  std::string_view rest = std::string_view(argument).substr(std::min<std::size_t>(2, argument.size()));
  if (StartsWith(upper, "/N")) {
    records::callerInfo.node = static_cast<uint16_t>(core::ParseNumber(rest));
  } else if (StartsWith(upper, "/M")) {
    if (core::UpperText(rest) == "R")
      ChooseRandomScreenSet(door.host);
    else
      records::sessionInfo.screenSetNumber = static_cast<uint8_t>(core::ParseNumber(rest));
  } else if (StartsWith(upper, "/Y")) {
    records::sessionInfo.pageMode = true;
  } else if (StartsWith(upper, "/D")) {
    records::sessionInfo.dropFilePath = rest;
  } else if (StartsWith(upper, "/LANG")) {
    records::sessionInfo.languageName = std::string_view(argument).substr(5);
  }
}

}  // namespace

void ReadSwitchesIntoSessionInfo(console::DoorConsole& door, const platform::HostOptions& options) {
  records::sessionInfo.linkNamed = !options.link.empty();
  records::sessionInfo.door32Path = options.door32;
  records::sessionInfo.pageCommand = options.pageCommand;
  records::sessionInfo.arguments = options.switches;
  for (const std::string& argument : records::sessionInfo.arguments) ReadSwitch(door, argument);
}

}  // namespace session
