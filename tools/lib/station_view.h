#pragma once
// What the station's terminal shows: the list of nodes, and the row that
// tells of a page on another node while one node is attached. Drawn as
// screen grids of code page 437 cells, like a door's screen.
#include <string>
#include <string_view>
#include <vector>

#include "lib/station.h"
#include "platform/local_console/console_frame.h"

namespace tools {

struct StationView {
  std::vector<const StationNode*> nodes;  // as Station::Nodes gives them
  std::size_t selected = 0;               // index into nodes
  std::vector<std::string> directories;
  std::string message;                    // a line for the sysop (an error), UTF-8
  StationClock::time_point now{};
};

// The node's name in the list: its number, with the directory's letter in
// front when the station watches more than one (A3, B1).
[[nodiscard]] std::string NodeLabel(const StationNode& node, std::size_t directories);
// What the node does, as the list's column says it ("RINGING 27s", "line chat").
[[nodiscard]] std::string DoingText(const StationNode& node);
// The list at a terminal's size (at least 80x25).
[[nodiscard]] platform::ScreenGrid DrawStationList(const StationView& view, int columns, int rows);
// "Node 3 pages: Ann Lee - need help" in UTF-8.
[[nodiscard]] std::string PageNotice(const StationNode& node, std::size_t directories);
// The attached node's screen with the notice on a row of its own below it
// when the terminal has one, else over its last row.
[[nodiscard]] platform::ScreenGrid WithNoticeRow(const platform::ScreenGrid& screen, std::string_view notice, int terminalRows);

}  // namespace tools
