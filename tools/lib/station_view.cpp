/*
 * Draws the list of nodes, and the notice laid on another node's screen, as grids of character
 * cells. DrawStationList paints a blank grid from top to bottom: title, header, the node rows that
 * fit, message, help. Every text goes through Put, which turns UTF-8 into code page 437 and cuts
 * it to its field. Nothing is kept between calls; each one returns a new grid.
 */
#include "lib/station_view.h"

#include <algorithm>

#include "core/cp437.h"

namespace tools {

namespace {

constexpr uint8_t kTitle = 0x1F;     // bright white on blue
constexpr uint8_t kHeader = 0x70;    // black on grey
constexpr uint8_t kRow = 0x07;
constexpr uint8_t kSelected = 0x3F;  // bright white on cyan
constexpr uint8_t kRinging = 0xCF;   // blinking bright white on red
constexpr uint8_t kMessage = 0x0E;   // yellow
constexpr uint8_t kHelp = 0x70;

// Widths are in cells. The five add up to 60 and column 1 holds the selection mark, so the reason
// starts at column 62 and has 19 cells on an 80-column terminal.
struct Column {
  const char* title;
  int width;
};
// The reason takes what is left of the row.
constexpr Column kColumns[] = {{"Node", 5}, {"Caller", 21}, {"Location", 16}, {"Doing", 13}, {"Min", 5}};

platform::ScreenGrid Blank(int columns, int rows) {
  platform::ScreenGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  grid.cells.assign(static_cast<std::size_t>(columns) * rows, core::Cell{' ', kRow});
  return grid;
}

// UTF-8 text into a row from the column on, cut at width cells; the rest
// of the width gets the attribute too.
void Put(platform::ScreenGrid& grid, int column, int row, std::string_view utf8, uint8_t attr, int width) {
  // Code page 437 takes one byte per character, so from here a byte is a cell and can be counted
  // against width; in UTF-8 an accented letter would count twice.
  const std::string text = core::Utf8ToCp437(utf8);
  for (int i = 0; i < width && column + i <= grid.columns; ++i) {
    // Rows and columns count from 1, cells from 0. Only the right edge is clipped, so the row must
    // lie inside the grid.
    core::Cell& cell = grid.cells[static_cast<std::size_t>(row - 1) * grid.columns + (column + i - 1)];
    cell = core::Cell{i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : static_cast<uint8_t>(' '), attr};
  }
}

void PutNodeRow(platform::ScreenGrid& grid, int row, const StationNode& node, const StationView& view, bool selected) {
  // Ringing wins over selected: a chosen node that rings shows only by its ">".
  const uint8_t attr = node.Ringing() ? kRinging : selected ? kSelected : kRow;
  const int minutes = node.MinutesLeft(view.now);
  // The order must be that of kColumns, as one index picks both text and width. Negative minutes
  // leave their column blank.
  const std::string cells[] = {NodeLabel(node, view.directories.size()), std::string(node.Field("caller")),
                               std::string(node.Field("location")), DoingText(node),
                               minutes >= 0 ? std::to_string(minutes) : std::string()};
  int column = 1;
  Put(grid, column++, row, selected ? ">" : " ", attr, 1);
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    Put(grid, column, row, cells[i], attr, kColumns[i].width);
    column += kColumns[i].width;
  }
  Put(grid, column, row, node.Field("reason"), attr, grid.columns - column + 1);
}

}  // namespace

// A phase missing from the table is shown as it came. "message offer" fills the 13 cells of its
// column exactly, so a longer wording would be cut.
std::string DoingText(const StationNode& node) {
  const std::string_view phase = node.Field("phase");
  if (phase == "ringing") {
    const std::string_view seconds = node.Field("seconds");
    return seconds.empty() ? "RINGING" : "RINGING " + std::string(seconds) + "s";
  }
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"page-reason", "page reason"}, {"message-offer", "message offer"}, {"line-chat", "line chat"},
      {"file-view", "file view"}};
  for (const auto& [word, text] : kWords)
    if (phase == word) return std::string(text);
  return std::string(phase);
}

std::string NodeLabel(const StationNode& node, std::size_t directories) {
  std::string label = std::to_string(node.number);
  // The cap at 25 keeps the letter within A to Z; node 3 of directory index 1 becomes "B3".
  if (directories > 1) label.insert(label.begin(), static_cast<char>('A' + std::min<std::size_t>(node.directory, 25)));
  return label;
}

platform::ScreenGrid DrawStationList(const StationView& view, int columns, int rows) {
  platform::ScreenGrid grid = Blank(columns, rows);
  std::size_t ringing = 0;
  for (const StationNode* node : view.nodes) ringing += node->Ringing();
  std::string title = " Kalvor station   " + std::to_string(view.nodes.size()) +
                      (view.nodes.size() == 1 ? " node" : " nodes");
  if (ringing > 0) title += "   " + std::to_string(ringing) + " ringing";
  if (view.directories.size() > 1)
    for (std::size_t d = 0; d < view.directories.size() && d < 26; ++d)
      title += "   " + std::string(1, static_cast<char>('A' + d)) + "=" + view.directories[d];
  Put(grid, 1, 1, title, kTitle, columns);

  int column = 2;
  Put(grid, 1, 2, "", kHeader, columns);
  for (const Column& c : kColumns) {
    Put(grid, column, 2, c.title, kHeader, c.width);
    column += c.width;
  }
  Put(grid, column, 2, "Page reason", kHeader, columns - column + 1);

  // Rows 3 to rows-2 list the nodes, scrolled to keep the chosen one in view.
  const int listRows = rows - 4;
  // Scrolls just far enough to put the chosen node on the last list row. With 25 rows listRows is
  // 21: selected 20 still gives first 0, selected 21 gives first 1 and lands on row 3 + 20 = 23,
  // right above the message row.
  const std::size_t first =
      view.selected >= static_cast<std::size_t>(listRows) ? view.selected - static_cast<std::size_t>(listRows) + 1 : 0;
  for (int r = 0; r < listRows && first + r < view.nodes.size(); ++r)
    PutNodeRow(grid, 3 + r, *view.nodes[first + r], view, first + r == view.selected);
  if (view.nodes.empty()) {
    std::string where;
    for (const std::string& d : view.directories) where += (where.empty() ? "" : ", ") + d;
    Put(grid, 3, 4, "No door runs in " + where + " yet.", kRow, columns - 2);
  }
  Put(grid, 1, rows - 1, view.message, kMessage, columns);
  // 18h and 19h are the code page's arrows.
  Put(grid, 1, rows,
      " Enter answer/attach  Esc refuse  S silence  A attach  \x18\x19 choose  Q quit  Ctrl-] leaves a node",
      kHelp, columns);
  grid.cursorColumn = 1;
  grid.cursorRow = view.nodes.empty() ? rows : 3 + static_cast<int>(view.selected - first);
  return grid;
}

std::string PageNotice(const StationNode& node, std::size_t directories) {
  std::string notice = "Node " + NodeLabel(node, directories) + " pages: " + std::string(node.Field("caller"));
  if (!node.Field("reason").empty()) notice += " - " + std::string(node.Field("reason"));
  return notice + "   (Ctrl-] to the list, Enter there answers)";
}

// Works on a copy. Cells are stored row after row, so appending one row's worth adds a row at the
// bottom: a 25-row screen on a 30-row terminal gets the notice on row 26, on a 25-row terminal it
// covers row 25. An empty notice gives the screen back unchanged.
platform::ScreenGrid WithNoticeRow(const platform::ScreenGrid& screen, std::string_view notice, int terminalRows) {
  if (notice.empty()) return screen;
  platform::ScreenGrid grid = screen;
  int row = grid.rows;
  if (terminalRows > grid.rows) {
    grid.cells.resize(grid.cells.size() + static_cast<std::size_t>(grid.columns), core::Cell{' ', kRow});
    row = ++grid.rows;
  }
  Put(grid, 1, row, notice, kRinging, grid.columns);
  return grid;
}

}  // namespace tools
