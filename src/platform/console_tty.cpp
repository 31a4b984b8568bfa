// The sysop's console on the controlling terminal: raw mode, the alternate
// screen, the TextScreen drawn by TtyRenderer and keys read by KeyDecoder.
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/console_backends.h"
#include "platform/key_decoder.h"
#include "platform/text_screen.h"
#include "platform/tty_renderer.h"

namespace {

// Alternate screen, autowrap off (a cell in the last column must not scroll),
// cursor shown; and back.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25h";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

uint64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

class TtyConsole : public LocalConsole {
 public:
  TtyConsole(int in, int out, const termios& saved) : in_(in), out_(out), saved_(saved) {
    char subcode = 6;
    linuxConsole_ = ioctl(in_, TIOCLINUX, &subcode) == 0;
    Enter();
  }
  ~TtyConsole() override { Restore(); }

  void Show(const TextScreen& screen) override {
    if (state_ != State::kActive) return;
    screen_ = &screen;
    int columns, rows;
    if (TerminalSize(out_, columns, rows)) renderer_.SetViewport(columns, rows);
    if (drawnVersion_ == screen.Version() && drawnValid_) return;
    std::string bytes = renderer_.Draw(GridOf(screen));
    WriteAll(out_, bytes.data(), bytes.size());
    drawnVersion_ = screen.Version();
    drawnValid_ = true;
  }

  bool KeyAvailable() override {
    Read(0);
    decoder_.Expire(NowMs());
    return decoder_.HasKey();
  }

  uint8_t ReadKey() override {
    while (!decoder_.HasKey()) {
      if (inputGone_) return 13;
      Read(decoder_.MillisecondsToDeadline(NowMs()));
      decoder_.Expire(NowMs());
    }
    return decoder_.TakeKey();
  }

  // The Linux console tells the shift state (TIOCLINUX 6) and the LEDs;
  // other terminals do not, and the flags read false there. A keymap without
  // separate left and right Shift reports either as the left one.
  ShiftFlags Shift() override {
    ShiftFlags flags;
    if (!linuxConsole_) return flags;
    char state = 6;
    if (ioctl(in_, TIOCLINUX, &state) == 0) {
      unsigned bits = static_cast<unsigned char>(state);
      flags.rightShift = bits & (1u << KG_SHIFTR);
      flags.leftShift = (bits & (1u << KG_SHIFTL)) || (bits & (1u << KG_SHIFT));
    }
    char leds = 0;
    if (ioctl(in_, KDGETLED, &leds) == 0) flags.scrollLock = leds & LED_SCR;
    return flags;
  }

  int PollFd() const override { return inputGone_ || state_ != State::kActive ? -1 : in_; }

  void Suspend() override {
    if (state_ != State::kActive) return;
    Leave();
    state_ = State::kSuspended;
  }

  void Resume() override {
    if (state_ != State::kSuspended) return;
    Enter();
    if (screen_) Show(*screen_);
  }

  void Restore() override {
    if (state_ == State::kActive) Leave();
    state_ = State::kRestored;
  }

 private:
  enum class State { kActive, kSuspended, kRestored };

  void Enter() {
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

  void Leave() {
    WriteAll(out_, kLeave, sizeof kLeave - 1);
    tcsetattr(in_, TCSANOW, &saved_);
  }

  // Waits up to timeoutMs (-1: no limit) for input and feeds what came.
  void Read(int timeoutMs) {
    if (inputGone_) return;
    pollfd p{in_, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready <= 0) return;
    char buffer[256];
    ssize_t n = read(in_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      inputGone_ = true;  // the terminal hung up; it has no more keys
    }
  }

  int in_, out_;
  termios saved_;
  bool linuxConsole_ = false;
  bool inputGone_ = false;
  State state_ = State::kActive;
  const TextScreen* screen_ = nullptr;
  TtyRenderer renderer_;
  KeyDecoder decoder_;
  uint64_t drawnVersion_ = 0;
  bool drawnValid_ = false;
};

}  // namespace

std::unique_ptr<LocalConsole> MakeTtyConsole(int inputFd, int outputFd, std::string* error) {
  termios saved;
  if (!isatty(inputFd) || tcgetattr(inputFd, &saved) != 0) {
    if (error) *error = "the console's input is not a terminal";
    return nullptr;
  }
  return std::make_unique<TtyConsole>(inputFd, outputFd, saved);
}

bool TerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}
