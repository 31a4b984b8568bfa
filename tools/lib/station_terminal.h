#pragma once
// kvstation's full-screen terminal: the list of nodes, a page that rings at
// once, Enter to answer it, any node attached as kvconsole shows it.
#include <functional>
#include <string>
#include <vector>

#include "lib/station.h"

namespace tools {

struct StationOptions {
  std::vector<std::string> directories;
  std::string speaker = "bell";  // a --speaker= back end of the door
  std::string pageCommand;       // run as the door's --page-command is
  std::string stationUrl;        // the web page's link, for the page command
  // Called after every look at the nodes (the web page's list follows it).
  std::function<void(const Station&, StationClock::time_point)> served;
};

// Runs until the sysop quits (Q) or the terminal goes; false, with the
// reason, when it cannot start.
[[nodiscard]] bool RunStationTerminal(const StationOptions& options, std::string& error);

}  // namespace tools
