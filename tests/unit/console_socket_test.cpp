/*
 * Plays the client's side of the console's Unix socket and checks both ends of its line protocol.
 * The console does its socket work inside its own calls, so after connecting or sending, a test
 * calls KeyAvailable, Shift or Show to have it accept, read and answer. One fixture opens a
 * console at a fixed path, another opens one socket for each node in a station directory. The
 * frame reader and the state line are checked on plain text without a socket.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/local_console/console_socket.h"
#include "platform/local_console/console_none.h"
#include "platform/local_console/console_frame.h"
#include "platform/console_state.h"
#include "support/scratch_directory.h"
#include "support/unix_sockets.h"

namespace {

class ConsoleSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kvsock.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/console";
  }
  void TearDown() override {
    // The console goes before the directory that holds its socket. A test that closes a client
    // itself must also take it out of clients_, or this loop would close the number a second time,
    // perhaps after it was given to another file.
    for (int fd : clients_) close(fd);
    console_.reset();
    std::filesystem::remove_all(dir_);
  }

  void Open() {
    platform::MadeConsole made = platform::MakeSocketConsole(path_);
    // A failed assert leaves only this helper, and the test that called it goes on with console_
    // as it was.
    ASSERT_TRUE(made) << made.error();
    console_ = std::move(made).value();
  }
  int Connect() {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Copying one byte less than the array holds leaves the zero from a{} as the end of the path.
    path_.copy(a.sun_path, sizeof a.sun_path - 1);
    // connect returns as soon as the listening socket has queued the connection, so the console
    // may not have accepted the client yet.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    clients_.push_back(fd);
    return fd;
  }
  void Send(int fd, std::string_view text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), 0), ssize_t(text.size()));
  }
  // What the door sent to fd so far; "EOF" appended when it closed.
  std::string Received(int fd) {
    std::string out;
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    // Silence for 20 ms counts as the end of what was sent. This wait also spaces out the frames
    // in tests that call Received between two Show calls.
    while (poll(&p, 1, 20) > 0) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return out + "EOF";
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Reads until no key is left. An extended key arrives as two reads, a NUL and then its scan
  // code.
  std::string Keys() {
    std::string keys;
    while (console_->KeyAvailable()) keys.push_back(static_cast<char>(console_->ReadKey()));
    return keys;
  }

  std::string dir_, path_;
  std::unique_ptr<platform::LocalConsole> console_;
  std::vector<int> clients_;
};

}  // namespace

TEST_F(ConsoleSocketTest, SendsAFrameToANewClientAndAfterEachChange) {
  Open();
  // A frame starts with the columns, rows, cursor column and cursor row, then gives each row as
  // hexadecimal pairs of character and attribute. The A in 0x1E becomes 411E, and an untouched
  // cell is a space in 07, or 2007.
  core::TextScreen screen(3, 2);
  screen.SetAttribute(0x1E);
  screen.Write("A\xC4");
  console_->Show(screen);
  int client = Connect();
  // No key is expected; the call makes the console accept the client and send it the screen.
  console_->KeyAvailable();
  EXPECT_EQ(Received(client),
            "screen 3 2 3 1\n"
            "411EC41E2007\n"
            "200720072007\n");
  console_->Show(screen);
  EXPECT_EQ(Received(client), "");  // unchanged

  screen.GotoXY(1, 2);
  console_->Show(screen);
  std::this_thread::sleep_for(std::chrono::milliseconds(25));  // at most 50 frames a second
  // If the first Show came too soon after the last frame its change was held back, and this one
  // sends it. Either way a single update goes out.
  console_->Show(screen);
  EXPECT_EQ(Received(client), "update 1 2 0\n");  // a client with the screen gets what changed

  screen.Write("xy");
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  console_->Show(screen);
  // An update gives the cursor and the number of runs, and each run has its row, its first column
  // and the changed cells: here row 2 from column 1, "x" and "y".
  EXPECT_EQ(Received(client), "update 3 2 1\n2 1 781E791E\n");
}

TEST_F(ConsoleSocketTest, CommandsGiveKeysAndShiftFlags) {
  Open();
  int client = Connect();
  struct Case {
    std::string lines;
    std::string keys;
  };
  // The rows share one connection, so their order matters: "ke" stays unfinished until the next
  // row sends "y 66". A line of 5000 characters is dropped whole and the command behind it still
  // works. Text arrives as UTF-8 and turns into code page 437, where \\xC3\\xA9 is 82; the euro
  // sign has no place there and is left out.
  const Case cases[] = {
      {"key 65\n", "A"},
      {"key 0\nkey 35\n", std::string("\0\x23", 2)},
      {"ext 59\n", std::string("\0\x3B", 2)},
      {"key 13\r\n", "\r"},
      {"text h\xC3\xA9llo \xE2\x82\xAC!\n", "h\x82llo !"},
      {"text \n", ""},
      {std::string("text a\0b\n", 9), "ab"},  // a NUL would announce a scan code
      {"key 256\nkey -1\nkey 12x\nkey\nkey 1 2\next\nbogus 1\n", ""},
      {"ke", ""},
      {"y 66\n", "B"},
      {std::string(5000, 'k') + "\nkey 67\n", "C"},
  };
  for (const Case& c : cases) {
    Send(client, c.lines);
    EXPECT_EQ(Keys(), c.keys) << c.lines.substr(0, 40);
  }

  Send(client, "shift 1 0 1\n");
  platform::ShiftFlags f = console_->Shift();
  EXPECT_TRUE(f.leftShift);
  EXPECT_FALSE(f.rightShift);
  EXPECT_TRUE(f.scrollLock);
  // Only the first line is valid. A flag other than 0 or 1, or a missing one, leaves the flags as
  // they were.
  Send(client, "shift 0 1 0\nshift 2 0 0\nshift 1 1\n");
  f = console_->Shift();
  EXPECT_FALSE(f.leftShift);
  EXPECT_TRUE(f.rightShift);
  EXPECT_FALSE(f.scrollLock);
}

TEST_F(ConsoleSocketTest, NewClientReplacesTheOld) {
  Open();
  core::TextScreen screen(2, 1);
  console_->Show(screen);
  int first = Connect();
  Send(first, "shift 1 1 1\nkey 49\n");
  EXPECT_EQ(Keys(), "1");
  EXPECT_EQ(Received(first), "screen 2 1 1 1\n20072007\n");

  int second = Connect();
  // Sending a key takes the keyboard over, and the console then closes the client that had it.
  Send(second, "key 50\n");
  EXPECT_EQ(Keys(), "2");
  EXPECT_EQ(Received(first), "EOF");
  EXPECT_EQ(Received(second), "screen 2 1 1 1\n20072007\n");
  EXPECT_FALSE(console_->Shift().leftShift);  // released with the old client

  close(second);
  clients_.pop_back();
  // Lets the console notice that the client has gone before the next one connects.
  console_->KeyAvailable();
  int third = Connect();
  console_->KeyAvailable();
  EXPECT_EQ(Received(third), "screen 2 1 1 1\n20072007\n");
}

TEST_F(ConsoleSocketTest, RestoreSendsTheLastFrameAndByeAndRemovesTheSocket) {
  Open();
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask covers the rights of group and others.
  EXPECT_EQ(st.st_mode & 0077, 0u);  // the owner's alone
  EXPECT_GE(console_->PollFd(), 0);

  core::TextScreen screen(1, 1);
  console_->Show(screen);
  int client = Connect();
  console_->KeyAvailable();
  EXPECT_EQ(Received(client), "screen 1 1 1 1\n2007\n");
  screen.Write("Z");
  console_->Show(screen);
  console_->Restore();
  console_->Restore();
  // Restore sends the whole screen once more after the last update, then says bye and closes. The
  // second call adds nothing to this, so calling it twice does no harm.
  EXPECT_EQ(Received(client), "update 1 1 1\n1 1 5A07\nscreen 1 1 1 1\n5A07\nbye\nEOF");
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(console_->PollFd(), -1);
  EXPECT_FALSE(console_->KeyAvailable());
}

TEST_F(ConsoleSocketTest, ReplacesAStaleSocketButNoOtherFile) {
  Open();
  console_.reset();  // a socket file left behind by a run that crashed
  // The reset above removed the socket file, so the leftover has to be made again by hand: a
  // socket file that nobody listens on.
  ASSERT_TRUE(LeaveStaleSocket(path_));
  Open();
  int client = Connect();
  Send(client, "key 7\n");
  EXPECT_EQ(Keys(), "\x07");
  console_.reset();

  std::ofstream(path_) << "data";
  platform::MadeConsole made = platform::MakeSocketConsole(path_);
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("not a socket"), std::string::npos);
  // A regular file at the path is refused and also left in place.
  EXPECT_TRUE(std::filesystem::exists(path_));
  // A Unix socket address holds only about a hundred characters, so a name this long can't be
  // bound and making the console fails.
  EXPECT_FALSE(platform::MakeSocketConsole(dir_ + "/" + std::string(200, 'x')));
}

TEST(FrameReader, ReadsFramesInPiecesAndSkipsBrokenOnes) {
  core::TextScreen screen(4, 2);
  screen.SetAttribute(0x4F);
  screen.Write("ok\x01");
  platform::ScreenGrid grid = platform::GridOf(screen);
  // The good frame stands between a stray line, a frame whose row is too short and one with 300
  // columns. None of these may swallow it or replace it.
  std::string text = "noise\nscreen 4 1 1 1\nshort\n" + FrameText(grid) + "screen 300 1 1 1\n";
  platform::FrameReader reader;
  platform::ScreenGrid got;
  // Feeding single characters shows that the reader keeps unfinished lines from one call to the
  // next.
  for (char c : text) reader.Feed(std::string_view(&c, 1));
  ASSERT_TRUE(reader.TakeFrame(got));
  EXPECT_EQ(got, grid);
  // A frame is handed out once, and the next call has nothing until another arrives.
  EXPECT_FALSE(reader.TakeFrame(got));
  EXPECT_FALSE(reader.Bye());
  reader.Feed(std::string(5000, '0') + "\nbye\n");
  EXPECT_TRUE(reader.Bye());
  EXPECT_FALSE(reader.TakeFrame(got));
}

// An update brings the client's screen to the door's, whatever changed;
// a broken one, or one before any frame, changes nothing.
TEST(FrameReader, UpdatesChangeTheLastFrame) {
  core::TextScreen before(6, 3);
  // Twelve characters on a width of six fill the first two rows and leave the third blank.
  before.Write("abcdef" "ghijkl");
  const struct {
    const char* what;
    void (*change)(core::TextScreen&);
  } changes[] = {
      {"nothing", [](core::TextScreen&) {}},
      {"the cursor", [](core::TextScreen& s) { s.GotoXY(6, 3); }},
      {"one cell", [](core::TextScreen& s) { s.GotoXY(3, 2); s.Write("X"); }},
      {"two rows far apart", [](core::TextScreen& s) { s.GotoXY(1, 1); s.Write("A"); s.GotoXY(6, 3); s.Write("Z"); }},
      {"a whole row's colour", [](core::TextScreen& s) { s.SetAttribute(0x4F); s.GotoXY(1, 2); s.Write("GHIJKL"); }},
      {"a scroll", [](core::TextScreen& s) { s.ScrollWindowUp(); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // Each change works on its own copy, so none builds on the one before.
    core::TextScreen after = before;
    c.change(after);
    platform::FrameReader reader;
    // The frame and its update go in together, and one TakeFrame gives the screen with the update
    // already applied.
    reader.Feed(FrameText(platform::GridOf(before)) + UpdateText(platform::GridOf(before), platform::GridOf(after)));
    platform::ScreenGrid got;
    ASSERT_TRUE(reader.TakeFrame(got));
    EXPECT_EQ(got, platform::GridOf(after));
  }

  const std::string broken[] = {
      "update 1 1 1\n4 1 4107\n",       // no row 4
      "update 1 1 1\n1 6 41074107\n",   // past the row's end
      "update 1 1 1\n1 1 410\n",        // not whole cells
      "update 1 1 1\n1 1 41G7\n",       // not hexadecimal
      "update 7 1 0\n",                  // the cursor outside
      "update 1 1 4\n",                  // more runs than rows
  };
  for (const std::string& update : broken) {
    SCOPED_TRACE(update);
    platform::FrameReader reader;
    platform::ScreenGrid got;
    reader.Feed(FrameText(platform::GridOf(before)));
    // Taking the frame first empties the reader, so a later success could come only from the
    // broken update.
    ASSERT_TRUE(reader.TakeFrame(got));
    reader.Feed(update);
    EXPECT_FALSE(reader.TakeFrame(got));
  }
  platform::FrameReader fresh;
  platform::ScreenGrid got;
  // Without an earlier frame there are no cells to change, so even a well-formed update gives
  // nothing.
  fresh.Feed("update 1 1 1\n1 1 4107\n");
  EXPECT_FALSE(fresh.TakeFrame(got));
}

TEST(NoConsole, ShowsNothingAndHasNoKey) {
  auto console = platform::MakeNoConsole();
  console->Show(core::TextScreen{});
  EXPECT_FALSE(console->KeyAvailable());
  // With no keyboard to wait for, a read returns at once with 13, the code of Enter.
  EXPECT_EQ(console->ReadKey(), 13);
  EXPECT_EQ(console->PollFd(), -1);
  EXPECT_FALSE(console->Shift().scrollLock);
}

TEST_F(ConsoleSocketTest, WatchersGetTheStateAndTheScreenOnlyWhenAskedAndNeverType) {
  Open();
  core::TextScreen screen(2, 1);
  console_->Show(screen);
  console_->ShowState({{"phase", "starting"}, {"node", "2"}});
  int keyboard = Connect();
  Send(keyboard, "key 49\n");
  EXPECT_EQ(Keys(), "1");
  EXPECT_EQ(Received(keyboard), "screen 2 1 1 1\n20072007\n");  // no state lines

  int watcher = Connect();
  // "watch" turns the client into a watcher, and the key, text and shift lines behind it in the
  // same message are then ignored. Without it the first key would have taken the keyboard from the
  // other client.
  Send(watcher, "watch\nkey 50\next 35\ntext hi\nshift 1 1 1\n");
  EXPECT_EQ(Keys(), "");
  EXPECT_FALSE(console_->Shift().leftShift);
  EXPECT_EQ(Received(watcher), "state phase=starting\tnode=2\n");  // at once, and no frame
  EXPECT_EQ(Received(keyboard), "");                                 // still the keyboard
  Send(keyboard, "key 51\n");
  EXPECT_EQ(Keys(), "3");

  console_->ShowState({{"phase", "starting"}, {"node", "2"}});
  // The state is compared with the last one, and an equal one isn't sent again.
  EXPECT_EQ(Received(watcher), "");  // nothing changed
  console_->ShowState({{"phase", "ringing"}, {"seconds", "30"}});
  EXPECT_EQ(Received(watcher), "state phase=ringing\tseconds=30\n");
  EXPECT_EQ(Received(keyboard), "");

  Send(watcher, "screen on\n");
  console_->KeyAvailable();
  EXPECT_EQ(Received(watcher), "screen 2 1 1 1\n20072007\n");
  // A watcher can ask for the state again at any time, even when it hasn't changed.
  Send(watcher, "state\nscreen off\n");
  console_->KeyAvailable();
  EXPECT_EQ(Received(watcher), "state phase=ringing\tseconds=30\n");
  screen.Write("x");
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  console_->Show(screen);
  // With the screen switched off the watcher misses the change, while the keyboard client gets its
  // update.
  EXPECT_EQ(Received(watcher), "");
  EXPECT_EQ(Received(keyboard), "update 2 1 1\n1 1 7807\n");

  console_->Restore();
  // The closing frame is left out too, since this watcher no longer follows the screen.
  EXPECT_EQ(Received(watcher), "bye\nEOF");
}

TEST_F(ConsoleSocketTest, ANewClientSeesTheScreenAndTakesTheKeyboardWithItsFirstKey) {
  Open();
  core::TextScreen screen(2, 1);
  console_->Show(screen);
  int first = Connect();
  Send(first, "shift 1 0 0\n");
  console_->KeyAvailable();
  int second = Connect();
  console_->KeyAvailable();
  // Looking is free: the new client gets a full frame without pushing out the one at the keyboard.
  EXPECT_EQ(Received(second), "screen 2 1 1 1\n20072007\n");
  Send(first, "key 49\n");
  EXPECT_EQ(Keys(), "1");  // the first keeps the keyboard while the second only looks
  EXPECT_TRUE(console_->Shift().leftShift);
  Send(second, "key 50\n");
  EXPECT_EQ(Keys(), "2");
  // The handover closes the first client and releases the shift key it was holding, which would
  // otherwise stay down with nobody left to lift it.
  EXPECT_EQ(Received(first), "screen 2 1 1 1\n20072007\nEOF");
  EXPECT_FALSE(console_->Shift().leftShift);
}

// A watcher that stops reading keeps no growing queue: it gets the newest
// state once it reads again.
TEST_F(ConsoleSocketTest, AWatcherThatStopsReadingGetsTheNewestStateLater) {
  Open();
  int watcher = Connect();
  Send(watcher, "watch\n");
  console_->KeyAvailable();
  const std::string reason(3000, 'r');
  // These states come to about 6 MB and nobody reads them meanwhile, so the loop ends only if
  // ShowState doesn't wait for the watcher.
  for (int i = 0; i < 2000; ++i) console_->ShowState({{"seconds", std::to_string(i)}, {"reason", reason}});
  std::string got;
  // Each read makes room in the socket and the following look lets the console send more. The
  // limit of 50 turns a state that never arrives into a failure instead of an endless loop.
  for (int look = 0; look < 50 && !got.ends_with("seconds=1999\treason=" + reason + "\n"); ++look) {
    got += Received(watcher);
    console_->KeyAvailable();
  }
  EXPECT_TRUE(got.ends_with("seconds=1999\treason=" + reason + "\n"));
  // The bound is a quarter of all the reason text, 1.5 MB, so a console that queued each state for
  // later would exceed it.
  EXPECT_LT(got.size(), 2000u * reason.size() / 4);  // most of them were never queued
}

TEST_F(ConsoleSocketTest, AClientThatFloodsIsReadInBoundedLooks) {
  Open();
  int flooder = Connect();
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    std::string junk(65536, 'j');
    while (!stop) {
      pollfd p{flooder, POLLOUT, 0};
      // The flags keep the writer from blocking on a full socket and from being killed by a signal
      // if the other side closes, so it always returns to look at stop.
      if (poll(&p, 1, 10) > 0) (void)send(flooder, junk.data(), junk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
  });
  for (int i = 0; i < 50; ++i) console_->KeyAvailable();  // each look returns though the junk goes on
  stop = true;
  // The writer has to end before the tear-down closes the socket it uses.
  writer.join();
  // The junk has no line end, so it never becomes a command or a key.
  EXPECT_FALSE(console_->KeyAvailable());
}

namespace {

class StationConsoleTest : public ::testing::Test {
 protected:
  // Opening takes two steps that can each fail: the directory is checked or made first, then the
  // node's socket is created in it. Either failure gives null and fills error; success leaves
  // error as it was.
  std::unique_ptr<platform::LocalConsole> Station(const std::string& dir, unsigned node, std::string& error) {
    platform::MadeConsole made = platform::MakeStationConsole(dir);
    if (!made) {
      error = made.error();
      return nullptr;
    }
    std::unique_ptr<platform::LocalConsole> console = std::move(made).value();
    if (core::Result<void> opened = console->OpenForNode(node); !opened) {
      error = opened.error();
      return nullptr;
    }
    return console;
  }

  ScratchDirectory scratch_;
  // Members are set up in the order they are declared, so scratch_ must stay above this line.
  const std::string root_ = scratch_.Path();
};

mode_t ModeOf(const std::string& path) {
  // lstat looks at the path itself, so a symbolic link would show as a link and not as its target.
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}


}  // namespace

TEST_F(StationConsoleTest, MakesTheNodesSocketInAPrivateDirectory) {
  const std::string dir = root_ + "/station";
  std::string error;
  auto console = Station(dir, 3, error);
  ASSERT_TRUE(console) << error;
  // A directory the console makes is open to its owner alone, and so is the socket in it.
  EXPECT_EQ(ModeOf(dir) & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(dir + "/node3.sock")));
  EXPECT_EQ(ModeOf(dir + "/node3.sock") & 0777, 0600u);
  console->Restore();
  EXPECT_FALSE(std::filesystem::exists(dir + "/node3.sock"));

  // An existing directory keeps its mode. Where it lets the group in, the socket does too, 0660
  // instead of 0600, so that members of the group can connect.
  ASSERT_EQ(chmod(dir.c_str(), 02770), 0);  // a sysop group's directory
  console = Station(dir, 4, error);
  ASSERT_TRUE(console) << error;
  EXPECT_EQ(ModeOf(dir + "/node4.sock") & 0777, 0660u);
  EXPECT_EQ(ModeOf(dir) & 07777, 02770u);  // left as the sysop made it

  std::ofstream(root_ + "/file") << "x";
  platform::MadeConsole made = platform::MakeStationConsole(root_ + "/file");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("not a directory"), std::string::npos);
  // Only the last part of the path is created; a missing parent is an error.
  EXPECT_FALSE(platform::MakeStationConsole(root_ + "/no/such"));
}

TEST_F(StationConsoleTest, ASecondDoorOfTheNodeRefusesAndLeavesTheFirstsSocket) {
  std::string error;
  auto first = Station(root_, 2, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(Station(root_, 2, error), nullptr);
  EXPECT_NE(error.find("node2.sock: in use by another door"), std::string::npos) << error;
  // The refused attempt mustn't remove the socket file on its way out, as the first door is still
  // listening on it.
  EXPECT_TRUE(SomethingListens(root_ + "/node2.sock"));
  first->KeyAvailable();

  auto other = Station(root_, 5, error);  // another node is no conflict
  EXPECT_TRUE(other) << error;

  // A socket left by a door that died is taken over.
  first.reset();
  ASSERT_TRUE(LeaveStaleSocket(root_ + "/node2.sock"));
  EXPECT_FALSE(SomethingListens(root_ + "/node2.sock"));
  auto taken = Station(root_, 2, error);
  ASSERT_TRUE(taken) << error;
  // A leftover file and a live door look alike in the directory; what tells them apart is whether
  // something listens.
  EXPECT_TRUE(SomethingListens(root_ + "/node2.sock"));

  std::ofstream(root_ + "/node7.sock") << "not mine";
  EXPECT_EQ(Station(root_, 7, error), nullptr);
  EXPECT_NE(error.find("not a socket"), std::string::npos);
}

TEST(StateLine, IsUtf8WithoutControlsAndReadsBack) {
  const platform::NodeState state{{"caller", "J\x94rg \x01\tX"}, {"reason", "a=b"}, {"seconds", ""}};
  const std::string line = StateLine(state);
  // Byte 94 of code page 437 becomes UTF-8, and control characters become spaces. The tab has to
  // go because tabs separate the pairs, and one inside a value would start a new pair.
  EXPECT_EQ(line, "state caller=J\xC3\xB6rg   X\treason=a=b\tseconds=\n");
  // The parser takes the line without its newline, so the last character is cut off.
  auto read = platform::ParseStateLine(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(read);
  EXPECT_EQ(StateValue(*read, "caller"), "J\xC3\xB6rg   X");
  // Only the first equals sign splits a pair, so a value may contain more of them.
  EXPECT_EQ(StateValue(*read, "reason"), "a=b");
  EXPECT_EQ(StateValue(*read, "seconds"), "");
  // A name that isn't there reads as empty, just like one with an empty value.
  EXPECT_EQ(StateValue(*read, "none"), "");
  EXPECT_FALSE(platform::ParseStateLine("screen 80 25 1 1"));
  auto odd = platform::ParseStateLine("state \tx\t=y\tk=v");
  ASSERT_TRUE(odd);
  // An empty piece, one without an equals sign and one without a name are each skipped, and the
  // good pair behind them is kept.
  EXPECT_EQ(*odd, (platform::NodeState{{"k", "v"}}));
}
