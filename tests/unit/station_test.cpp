/*
 * Runs a station against real door consoles whose sockets live in a scratch directory, then checks
 * the list view and the ASCII drawing on plain data. Both ends are served on the test's own
 * thread: Door() adds a console to doors_, and ServeUntil() serves those consoles, polls the
 * station's descriptors and hands it the ready ones. A test sets a door's state, serves until the
 * station shows it and then asserts, because ServeUntil() also returns when its time runs out.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "lib/station.h"
#include "lib/station_view.h"
#include "platform/local_console/console_socket.h"
#include "core/cp437.h"
#include "platform/local_console/tty_renderer.h"
#include "support/scratch_directory.h"
#include "support/unix_sockets.h"

namespace {

class StationTest : public ::testing::Test {
 protected:
  // The consoles go here, while the scratch directory that holds their sockets still exists.
  void TearDown() override { doors_.clear(); }

  // A door's console for the node in the directory.
  platform::LocalConsole& Door(unsigned node) {
    platform::MadeConsole made = platform::MakeStationConsole(dir_);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and this
    // one returns a reference.
    EXPECT_TRUE(made) << made.error();
    if (made) {
      core::Result<void> opened = (*made)->OpenForNode(node);
      EXPECT_TRUE(opened) << opened.error();
    }
    doors_.push_back(made ? std::move(made).value() : nullptr);
    // The reference stays good when later doors make the vector grow, since the vector moves the
    // pointers and not the consoles.
    return *doors_.back();
  }

  // Serves the station and the doors until the condition holds (or a second passed).
  template <typename Condition>
  tools::StationEvents ServeUntil(tools::Station& station, Condition condition) {
    tools::StationEvents all;
    // 100 rounds with a poll of at most 10 ms give the second. The condition is checked after a
    // round, so at least one round runs even if it held before.
    for (int round = 0; round < 100; ++round) {
      for (auto& door : doors_) door->Serve();
      std::vector<int> fds;
      // The descriptors are collected anew each round, because doors that come and go change the
      // set.
      station.AddPollFds(fds);
      std::vector<pollfd> polled;
      for (int fd : fds) polled.push_back({fd, POLLIN, 0});
      poll(polled.data(), polled.size(), 10);
      std::vector<int> readable;
      // A hang-up or an error also sets revents without POLLIN; the station must hear of it too,
      // to notice a door that ended.
      for (const pollfd& p : polled)
        if (p.revents) readable.push_back(p.fd);
      tools::StationEvents events = station.Serve(tools::StationClock::now(), readable);
      // Events are summed over the rounds, so a ring reported in an early round is not lost when
      // the condition holds later.
      all.changed |= events.changed;
      all.beganRinging.insert(all.beganRinging.end(), events.beganRinging.begin(), events.beganRinging.end());
      if (condition()) break;
    }
    return all;
  }

  // The order matters: dir_ is initialised from scratch_, and doors_ comes last so that it is
  // destroyed first.
  ScratchDirectory scratch_;
  const std::string dir_ = scratch_.Path();
  std::vector<std::unique_ptr<platform::LocalConsole>> doors_;
};

}  // namespace

TEST(NodeNumberOf, ReadsOnlyNodeSocketNames) {
  // Zero means the name is no node's. A leading zero is refused, so node1.sock and node01.sock
  // cannot both claim number 1.
  const std::pair<const char*, unsigned> cases[] = {
      {"node1.sock", 1}, {"node16.sock", 16}, {"node0.sock", 0}, {"node01.sock", 0}, {"node.sock", 0},
      {"nodex.sock", 0}, {"node3.sock.old", 0}, {"xnode3.sock", 0}, {"node123456.sock", 0}, {"console.sock", 0}};
  for (const auto& [name, number] : cases) EXPECT_EQ(tools::NodeNumberOf(name), number) << name;
}

TEST_F(StationTest, FindsTheNodesFollowsTheirStateAndTellsWhenOneRings) {
  // A socket left by a door that died, and other files, are no nodes.
  ASSERT_TRUE(LeaveStaleSocket(dir_ + "/node9.sock"));
  platform::LocalConsole& two = Door(2);
  platform::LocalConsole& three = Door(3);
  two.ShowState({{"phase", "chat"}, {"caller", "Ann Lee"}, {"minutes", "30"}});
  three.ShowState({{"phase", "starting"}});

  // The second directory does not exist; the station must still list the nodes of the first.
  tools::Station station({dir_, dir_ + "/missing"});
  ServeUntil(station, [&] { return station.Nodes().size() == 2; });
  auto nodes = station.Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->number, 2u);
  EXPECT_EQ(nodes[0]->Field("caller"), "Ann Lee");
  // The time is passed in, so no waiting is needed: 30 minutes told at stateTime, less 7 gone by,
  // leave 23.
  EXPECT_EQ(nodes[0]->MinutesLeft(nodes[0]->stateTime + std::chrono::minutes(7)), 23);
  EXPECT_EQ(nodes[1]->number, 3u);
  EXPECT_EQ(station.FirstRinging(), nullptr);

  // Node 3 rings first, then node 2: the first ring is answered first.
  three.ShowState({{"phase", "ringing"}, {"seconds", "30"}});
  tools::StationEvents events = ServeUntil(station, [&] { return station.FirstRinging(); });
  // The whole list is compared, so this also proves that the ring was reported just once over all
  // the rounds served.
  EXPECT_EQ(events.beganRinging, std::vector<std::string>{dir_ + "/node3.sock"});
  two.ShowState({{"phase", "ringing"}, {"seconds", "30"}});
  ServeUntil(station, [&] { return station.Nodes()[0]->Ringing(); });
  three.ShowState({{"phase", "ringing"}, {"seconds", "29"}});
  // Node 3 stands second in the list. The changed seconds, 30 to 29, show that the new state has
  // arrived; without them the wait could end too early.
  events = ServeUntil(station, [&] { return station.Nodes()[1]->Field("seconds") == "29"; });
  EXPECT_TRUE(events.beganRinging.empty());  // still the same ring
  // The list is sorted with node 2 ahead, yet node 3 is returned: the order of ringing decides,
  // not the number.
  EXPECT_EQ(station.FirstRinging()->number, 3u);

  // A door that ends leaves the list.
  three.Restore();
  ServeUntil(station, [&] { return station.Nodes().size() == 1; });
  ASSERT_EQ(station.Nodes().size(), 1u);
  EXPECT_EQ(station.Nodes()[0]->number, 2u);

  // A new door appears without waiting for the periodic look.
  platform::LocalConsole& four = Door(4);
  four.ShowState({{"phase", "starting"}});
  ServeUntil(station, [&] { return station.Nodes().size() == 2; });
  EXPECT_EQ(station.Nodes().size(), 2u);
}

TEST_F(StationTest, KeysSentToANodeReachItsKeyboard) {
  platform::LocalConsole& door = Door(5);
  door.ShowState({{"phase", "ringing"}});
  tools::Station station({dir_});
  ServeUntil(station, [&] { return station.FirstRinging(); });
  ASSERT_TRUE(station.FirstRinging());
  std::string error;
  ASSERT_TRUE(station.SendKeys(*station.FirstRinging(), "key 27\n", error)) << error;
  std::string keys;
  for (int i = 0; i < 100 && keys.empty(); ++i) {
    // With no descriptors poll is a plain 5 ms sleep, so the loop waits about half a second at
    // most.
    poll(nullptr, 0, 5);
    while (door.KeyAvailable()) keys.push_back(static_cast<char>(door.ReadKey()));
  }
  EXPECT_EQ(keys, "\x1B");
}

TEST(StationView, ListsTheNodesAndMarksTheRingingOne) {
  tools::StationNode chat, ringing;
  chat.number = 1;
  chat.state = {{"phase", "line-chat"}, {"caller", "Ann Lee"}, {"location", "K\xC3\xB6ln"}, {"minutes", "42"}};
  ringing.number = 12;
  ringing.directory = 1;
  ringing.state = {{"phase", "ringing"}, {"caller", "Bob Ray"}, {"seconds", "27"}, {"reason", "help me"}};
  tools::StationView view{{&chat, &ringing}, 0, {"/run/kalvor", "/far"}, "", {}};
  // All three times become equal, so no time has passed for the view and the 42 minutes and 27
  // seconds appear unreduced.
  view.now = chat.stateTime = ringing.stateTime;
  platform::ScreenGrid grid = DrawStationList(view, 100, 25);
  auto row = [&](int r) {
    std::string text;
    // The cells hold code page bytes, which is why the UTF-8 \xC3\xB6 of the location is expected
    // as the single byte \x94 below.
    for (int c = 1; c <= grid.columns; ++c) text.push_back(static_cast<char>(grid.At(c, r).ch));
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), " Kalvor station   2 nodes   1 ringing   A=/run/kalvor   B=/far");
  EXPECT_EQ(row(3), ">A1   Ann Lee              K\x94ln            line chat    42");
  EXPECT_EQ(row(4), " B12  Bob Ray                              RINGING 27s       help me");
  // 0xCF is blinking white on red; the next check makes sure the chatting node does not get it.
  EXPECT_EQ(grid.At(1, 4).attr, 0xCF);
  EXPECT_NE(grid.At(1, 3).attr, 0xCF);
  EXPECT_EQ(grid.cursorRow, 3);

  const std::string notice = PageNotice(ringing, 2);
  EXPECT_EQ(notice, "Node B12 pages: Bob Ray - help me   (Ctrl-] to the list, Enter there answers)");
  platform::ScreenGrid door;
  door.columns = 80;
  door.rows = 25;
  door.cells.assign(80 * 25, core::Cell{'x', 0x07});
  // A terminal with 26 rows has one to spare below the door's 25, so the notice is added there and
  // row 25 keeps its text. With 25 rows, further down, it has to cover the door's last row.
  platform::ScreenGrid below = tools::WithNoticeRow(door, notice, 26);
  EXPECT_EQ(below.rows, 26);
  EXPECT_EQ(below.At(1, 26).ch, 'N');
  EXPECT_EQ(below.At(1, 25).ch, 'x');
  platform::ScreenGrid over = tools::WithNoticeRow(door, notice, 25);
  EXPECT_EQ(over.rows, 25);
  EXPECT_EQ(over.At(1, 25).ch, 'N');
  EXPECT_EQ(tools::WithNoticeRow(door, "", 26), door);
}

TEST(AsciiTerminal, DrawsStandInsForTheCodePage) {
  const std::pair<uint8_t, char> cases[] = {{'A', 'A'}, {0x82, 'e'}, {0x94, 'o'}, {0xB3, '|'}, {0xC4, '-'},
                                            {0xDA, '+'}, {0xDB, '#'}, {0x18, '^'}, {0x00, ' '}, {0xFF, ' '}};
  // The byte is printed as a number, since as a character it could be unreadable in the failure
  // text.
  for (const auto& [byte, ascii] : cases) EXPECT_EQ(core::Cp437ToAscii(byte), ascii) << int(byte);
  platform::ScreenGrid grid;
  grid.columns = 3;
  grid.rows = 1;
  grid.cells = {core::Cell{0xC4, 7}, core::Cell{0x94, 7}, core::Cell{'z', 7}};
  platform::TtyRenderer renderer;
  renderer.SetAscii(true);
  const std::string bytes = renderer.Draw(grid);
  EXPECT_NE(bytes.find("-oz"), std::string::npos);
  // Without the cast a signed char such as 0x94 would be negative and pass as less than 0x80.
  for (char c : bytes) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
}
