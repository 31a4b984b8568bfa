#include "platform/local_console/console_tty.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "platform/time/clock_real.h"
#include "core/text_screen.h"

namespace platform {

namespace {

// Alternate screen, autowrap off (a cell in the last column must not scroll),
// cursor shown; and back. The screen is cleared before leaving for terminals
// without an alternate screen, such as the Linux console.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25h";
constexpr char kLeave[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";

// Only write(): Restore may run late in an exit path.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone
    }
  }
}

}  // namespace

core::Result<std::unique_ptr<TtyConsole>> TtyConsole::Open(int inputFd, int outputFd) {
  termios saved;
  if (!isatty(inputFd) || tcgetattr(inputFd, &saved) != 0) {
    return core::Fail("the console's input is not a terminal");
  }
  return std::make_unique<TtyConsole>(inputFd, outputFd, saved);
}

TtyConsole::TtyConsole(int inputFd, int outputFd, const termios& saved)
    : in_(inputFd), out_(outputFd), saved_(saved) {
  char subcode = 6;
  linuxConsole_ = ioctl(in_, TIOCLINUX, &subcode) == 0;
  Enter();
}

void TtyConsole::Show(const core::TextScreen& screen) {
  if (state_ != State::kActive) return;
  screen_ = &screen;
  bool resized = TakeTerminalSize();
  if (!resized && drawnValid_ && drawnVersion_ == screen.Version()) return;
  Draw(GridOf(screen));
  drawnVersion_ = screen.Version();
  drawnValid_ = true;
}

void TtyConsole::ShowGrid(const ScreenGrid& grid) {
  if (state_ != State::kActive) return;
  TakeTerminalSize();
  Draw(grid);
}

bool TtyConsole::TakeTerminalSize() {
  int columns, rows;
  return TerminalSize(out_, columns, rows) && renderer_.SetViewport(columns, rows);
}

void TtyConsole::Draw(const ScreenGrid& grid) {
  std::string bytes = renderer_.Draw(grid);
  WriteAll(out_, bytes.data(), bytes.size());
}

bool TtyConsole::KeyAvailable() {
  Read(0);
  decoder_.Expire(SteadyMilliseconds());
  return decoder_.HasKey();
}

uint8_t TtyConsole::ReadKey() {
  while (!decoder_.HasKey()) {
    if (inputGone_) return 13;
    Read(decoder_.MillisecondsToDeadline(SteadyMilliseconds()));
    decoder_.Expire(SteadyMilliseconds());
  }
  return decoder_.TakeKey();
}

// The Linux console tells the shift state (TIOCLINUX 6) and the LEDs; other
// terminals do not, and the flags read false there. A keymap without
// separate left and right Shift reports either as the left one.
ShiftFlags TtyConsole::Shift() {
  ShiftFlags flags;
  if (!linuxConsole_) return flags;
  char state = 6;
  if (ioctl(in_, TIOCLINUX, &state) == 0) {
    unsigned bits = static_cast<unsigned char>(state);
    flags.rightShift = bits & (1u << KG_SHIFTR);
    flags.leftShift = bits & ((1u << KG_SHIFTL) | (1u << KG_SHIFT));
  }
  char leds = 0;
  if (ioctl(in_, KDGETLED, &leds) == 0) flags.scrollLock = leds & LED_SCR;
  return flags;
}

int TtyConsole::MillisecondsToDeadline() { return decoder_.MillisecondsToDeadline(SteadyMilliseconds()); }

int TtyConsole::PollFd() const { return inputGone_ || state_ != State::kActive ? -1 : in_; }

void TtyConsole::Suspend() {
  if (state_ != State::kActive) return;
  Leave();
  state_ = State::kSuspended;
}

void TtyConsole::Resume() {
  if (state_ != State::kSuspended) return;
  Enter();
  if (screen_) Show(*screen_);
}

void TtyConsole::Restore() {
  if (state_ == State::kActive) Leave();
  state_ = State::kRestored;
}

void TtyConsole::Enter() {
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSANOW, &raw);
  WriteAll(out_, kEnter, sizeof kEnter - 1);
  renderer_.Invalidate();
  drawnValid_ = false;
  state_ = State::kActive;
}

void TtyConsole::Leave() {
  WriteAll(out_, kLeave, sizeof kLeave - 1);
  tcsetattr(in_, TCSANOW, &saved_);
}

// Waits up to timeoutMs (-1: no limit) for input and feeds what came.
void TtyConsole::Read(int timeoutMs) {
  if (inputGone_) return;
  ++inputLooks_;
  pollfd p{in_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[256];
  ssize_t n = read(in_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), SteadyMilliseconds());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputGone_ = true;  // the terminal hung up; it has no more keys
  }
}

MadeConsole MakeTtyConsole(int inputFd, int outputFd) {
  core::Result<std::unique_ptr<TtyConsole>> opened = TtyConsole::Open(inputFd, outputFd);
  if (!opened) return core::Fail(opened.error());
  return std::unique_ptr<LocalConsole>(std::move(opened).value());
}

bool LocaleSpeaksUtf8() {
  setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, "C");  // the door's own texts are bytes
  return codeset == "UTF-8" || codeset == "utf8";
}

bool TerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace platform
