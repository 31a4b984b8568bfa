#pragma once
// kvstation's full-screen terminal: the list of nodes, a page that rings at
// once, Enter to answer it, any node attached as kvconsole shows it.
#include <string>
#include <vector>

struct StationOptions {
  std::vector<std::string> directories;
  std::string speaker = "bell";  // a --speaker= back end of the door
  std::string pageCommand;       // run as the door's --page-command is
};

// Runs until the sysop quits (Q) or the terminal goes; false, with the
// reason, when it cannot start.
[[nodiscard]] bool RunStationTerminal(const StationOptions& options, std::string& error);
