// libFuzzer target: what a node's socket sends the sysop's station, cut into
// lines as the station does and read as state lines, then drawn in its list
// and its notice row: any bytes give fields with a name and without a tab
// or line end, a list of the terminal's size, and a state line of the
// fields that reads back with the same names. Built and run like every
// target (scripts/fuzz; see local_render_fuzz.cpp).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/station_view.h"
#include "platform/console_state.h"
#include "core/line_splitter.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Read(std::string_view line) {
  std::optional<platform::NodeState> state = platform::ParseStateLine(line);
  if (!state) return;
  for (const platform::StateField& field : *state) {
    Check(!field.name.empty());
    Check(field.name.find_first_of("\t\n=") == std::string::npos);
    Check(field.value.find_first_of("\t\n") == std::string::npos);
  }
  const std::string again = StateLine(*state);
  Check(again.back() == '\n' && again.find('\n') == again.size() - 1);
  std::optional<platform::NodeState> read = platform::ParseStateLine(std::string_view(again).substr(0, again.size() - 1));
  Check(read && read->size() == state->size());
  for (std::size_t i = 0; i < state->size(); ++i) Check((*read)[i].name == (*state)[i].name);

  tools::StationNode node;
  node.number = 3;
  node.state = *state;
  tools::StationView view{{&node}, 0, {"/run/kalvor"}, std::string(StateValue(*state, "reason")), node.stateTime};
  const platform::ScreenGrid grid = DrawStationList(view, 80, 25);
  Check(grid.columns == 80 && grid.rows == 25 && grid.cells.size() == 80u * 25u);
  Check(grid.cursorRow >= 1 && grid.cursorRow <= 25);
  Check(node.MinutesLeft(node.stateTime) >= -1);
  const platform::ScreenGrid shown = tools::WithNoticeRow(grid, PageNotice(node, 2), 26);
  Check(shown.rows == 26 && shown.cells.size() == 80u * 26u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core::LineSplitter lines(16 * 1024);
  lines.Feed(std::string_view(reinterpret_cast<const char*>(data), size), [](std::string_view line) {
    Read(line);
    return true;
  });
  return 0;
}
