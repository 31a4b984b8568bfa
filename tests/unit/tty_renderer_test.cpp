/*
 * Checks the escape sequences that bring a terminal in line with a TextScreen, then the console
 * that uses them on a real pseudo-terminal. The renderer remembers what it last drew and returns
 * only the bytes for cells that differ, followed by a cursor move if needed. A first draw,
 * Invalidate or a change of size makes it clear and paint everything. The console tests hold both
 * ends of the terminal: the console works on the slave, while the test types and reads on the
 * master.
 */
#include "platform/local_console/tty_renderer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

#include "platform/local_console/console_tty.h"

namespace {

// Leaves the cursor at column 6 of row 1, the position the change cases start from.
core::TextScreen Hello() {
  core::TextScreen s(10, 3);
  s.Write("hello");
  return s;
}

}  // namespace

TEST(TtyRenderer, FirstDrawClearsAndPaintsEverything) {
  core::TextScreen s(3, 2);
  s.Write("ab\xC4");
  s.GotoXY(2, 2);
  platform::TtyRenderer r;
  // The byte 0xC4 is a code page 437 line character and goes out as three bytes of UTF-8. The
  // colour is sent once, since row 2 has the same one, and the last sequence puts the cursor where
  // the screen has it.
  EXPECT_EQ(r.Draw(platform::GridOf(s)),
            "\x1b[0m\x1b[H\x1b[2J"
            "\x1b[1;1H\x1b[0;37;40mab\xE2\x94\x80"
            "\x1b[2;1H   "
            "\x1b[2;2H");
}

TEST(TtyRenderer, SendsOnlyTheChange) {
  struct Case {
    const char* name;
    std::function<void(core::TextScreen&)> change;
    std::string bytes;
  };
  const Case cases[] = {
      {"nothing", [](core::TextScreen&) {}, ""},
      {"cursor only", [](core::TextScreen& s) { s.GotoXY(4, 3); }, "\x1b[3;4H"},
      {"one cell", [](core::TextScreen& s) { s.GotoXY(2, 1); s.Write("E"); }, "\x1b[1;2HE\x1b[1;3H"},
      {"adjacent cells in one run", [](core::TextScreen& s) { s.GotoXY(2, 2); s.Write("xy"); },
       "\x1b[2;2Hxy\x1b[2;4H"},
      {"two runs", [](core::TextScreen& s) { s.GotoXY(1, 1); s.Write("J"); s.GotoXY(9, 3); s.Write("\x01"); },
       "\x1b[1;1HJ\x1b[3;9H\xE2\x98\xBA\x1b[3;10H"},
      {"colour", [](core::TextScreen& s) { s.GotoXY(1, 3); s.SetAttribute(0x1E); s.Write("!"); },
       "\x1b[3;1H\x1b[0;93;44m!\x1b[3;2H"},
      {"same character, new colour", [](core::TextScreen& s) {
         // Only the attribute of the h differs, yet the cell must be sent again. The cursor ends
         // where it began, but painting moved the terminal's cursor, so it has to be put back.
         s.GotoXY(1, 1); s.SetAttribute(0x8C); s.Write("h"); s.GotoXY(6, 1); },
       "\x1b[1;1H\x1b[0;91;40;5mh\x1b[1;6H"},
  };
  for (const Case& c : cases) {
    core::TextScreen s = Hello();
    platform::TtyRenderer r;
    // This draw fills the renderer's memory; without it the next one would be a full repaint
    // instead of the change.
    r.Draw(platform::GridOf(s));
    c.change(s);
    EXPECT_EQ(r.Draw(platform::GridOf(s)), c.bytes) << c.name;
    // Drawing again must give nothing, which shows that the renderer recorded what it had just
    // sent.
    EXPECT_EQ(r.Draw(platform::GridOf(s)), "") << c.name;
  }
}

TEST(TtyRenderer, RepaintsAfterInvalidateResizeAndNewViewport) {
  core::TextScreen s = Hello();
  platform::TtyRenderer r;
  r.Draw(platform::GridOf(s));
  r.Invalidate();
  EXPECT_TRUE(r.Draw(platform::GridOf(s)).starts_with("\x1b[0m\x1b[H\x1b[2J"));
  s.Resize(12, 3);
  EXPECT_TRUE(r.Draw(platform::GridOf(s)).starts_with("\x1b[0m\x1b[H\x1b[2J"));

  // A terminal smaller than the screen gets the part that fits.
  r.SetViewport(4, 2);
  std::string bytes = r.Draw(platform::GridOf(s));
  // The blanks show that Resize emptied the screen and homed the cursor: "hello" is gone.
  EXPECT_EQ(bytes, "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m    \x1b[2;1H    \x1b[1;1H");
  s.GotoXY(12, 3);
  s.Write("z");
  // The z lies outside the 4 by 2 viewport, so no cell is sent, and the cursor at 12,3 is held at
  // column 4, row 2.
  EXPECT_EQ(r.Draw(platform::GridOf(s)), "\x1b[2;4H");  // cursor kept inside
}

TEST(TtyRenderer, SgrOfPcAttributes) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  // Bits 0 to 2 are the foreground, bit 3 makes it bright, bits 4 to 6 are the background and bit
  // 7 is blink. PC colours have red and blue swapped against ANSI: in 0x1E, foreground 6 becomes 3
  // and, being bright, 93, while background 1 becomes 4, giving 44.
  const Case cases[] = {{0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x01, "\x1b[0;34;40m"},
                        {0x06, "\x1b[0;33;40m"}, {0x1E, "\x1b[0;93;44m"}, {0x4B, "\x1b[0;96;41m"},
                        {0x70, "\x1b[0;30;47m"}, {0x35, "\x1b[0;35;46m"}, {0xCA, "\x1b[0;92;41;5m"}};
  for (const Case& c : cases) EXPECT_EQ(platform::SgrOf(c.attr), c.sgr) << int(c.attr);
}

// The tty back end on a pseudo-terminal: what it writes and reads, and that
// the terminal gets its settings back.
class TtyConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = 20;
    size.ws_row = 5;
    // The size is set when the pair is opened, and it matches the 20 by 5 screen drawn below, so
    // nothing is cut off.
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    tcgetattr(slave_, &before_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  std::string Output() {
    std::string out;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    // Reads until the terminal has been quiet for 20 ms. This drains it, so each call returns only
    // what was written since the one before.
    while (poll(&p, 1, 20) > 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  void Type(std::string_view keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  int master_ = -1, slave_ = -1;
  termios before_{};
};

TEST_F(TtyConsoleTest, DrawsReadsAndRestores) {
  platform::MadeConsole made = platform::MakeTtyConsole(slave_, slave_);
  ASSERT_TRUE(made);
  std::unique_ptr<platform::LocalConsole> console = std::move(made).value();
  EXPECT_EQ(console->PollFd(), slave_);
  termios raw;
  tcgetattr(slave_, &raw);
  // With ECHO off, typed keys do not come back into Output; with ICANON off, they arrive without
  // waiting for a line end.
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));

  core::TextScreen screen(20, 5);
  screen.Write("Hi");
  console->Show(screen);
  std::string shown = Output();
  EXPECT_TRUE(shown.starts_with("\x1b[?1049h")) << shown;
  EXPECT_NE(shown.find("Hi"), std::string::npos);
  console->Show(screen);
  EXPECT_EQ(Output(), "");  // unchanged: nothing sent

  Type("x\x1bOP\x7f");
  std::string keys;
  // Keys may arrive late, so this waits up to 50 times 20 ms, stopping as soon as the four
  // expected bytes are there.
  for (int i = 0; i < 50 && keys.size() < 4; ++i) {
    pollfd p{console->PollFd(), POLLIN, 0};
    poll(&p, 1, 20);
    while (console->KeyAvailable()) keys.push_back(static_cast<char>(console->ReadKey()));
  }
  // F1 comes in as ESC O P and is read as 0 followed by 0x3B; DEL becomes backspace. The explicit
  // length keeps the zero byte from ending the string.
  EXPECT_EQ(keys, std::string("x\0\x3B\x08", 4));
  EXPECT_FALSE(console->Shift().leftShift);  // not a Linux console

  console->Suspend();
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag, before_.c_lflag);
  EXPECT_NE(Output().find("\x1b[?1049l"), std::string::npos);
  console->Resume();
  // No Show was called since Resume, so the console must have kept the last screen itself to draw
  // "Hi" again.
  shown = Output();
  EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(shown.find("Hi"), std::string::npos);  // all drawn again

  console->Restore();
  console->Restore();
  // The sequence resets colours, clears, turns line wrap and the cursor back on, and leaves the
  // alternate screen last.
  EXPECT_EQ(Output(), "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l");  // once
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag, before_.c_lflag);
  EXPECT_EQ(raw.c_iflag, before_.c_iflag);
}

TEST(TtyConsole, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe has valid descriptors but no terminal settings or size, so the console must come back
  // as an error with a text.
  platform::MadeConsole made = platform::MakeTtyConsole(fds[0], fds[1]);
  ASSERT_FALSE(made);
  EXPECT_FALSE(made.error().empty());
  int columns, rows;
  EXPECT_FALSE(platform::TerminalSize(fds[1], columns, rows));
  close(fds[0]);
  close(fds[1]);
}
