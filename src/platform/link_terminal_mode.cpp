#include "platform/link_terminal_mode.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SavedTerminal {
  int fd;
  dev_t device;
  termios settings;
};

// A fixed table, so the signal path needs no allocation; a door has one
// line, stdio may bring two descriptors of it.
constexpr int kMaxSaved = 4;
SavedTerminal saved[kMaxSaved];
volatile int savedCount = 0;

bool AlreadySaved(dev_t device) {
  for (int i = 0; i < savedCount; ++i)
    if (saved[i].device == device) return true;
  return false;
}

}  // namespace

bool MakeRawTerminal(int fd, bool keepPortSettings) {
  termios settings{};
  struct stat info {};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0 || fstat(fd, &info) != 0) return false;
  if (AlreadySaved(info.st_rdev)) return true;
  if (savedCount == kMaxSaved) return false;
  saved[savedCount] = {fd, info.st_rdev, settings};
  savedCount = savedCount + 1;

  // No echo, no line editing, no signal keys, no CR/LF changes either way.
  // The speed is never touched; on a serial port the BBS's character size,
  // parity and flow control stay too.
  termios raw = settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  if (!keepPortSettings) {
    // A pseudo-terminal would take the caller's Ctrl-S for a stop.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &raw);
  return true;
}

void RestoreTerminalModes() {
  for (int i = 0; i < savedCount; ++i) tcsetattr(saved[i].fd, TCSANOW, &saved[i].settings);
}

void RestoreTerminalMode(int fd) {
  for (int i = 0; i < savedCount; ++i) {
    if (saved[i].fd != fd) continue;
    tcsetattr(fd, TCSANOW, &saved[i].settings);
    saved[i] = saved[savedCount - 1];
    savedCount = savedCount - 1;
    return;
  }
}
