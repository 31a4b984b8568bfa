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

bool MakeRawTerminal(int fd) {
  termios settings{};
  struct stat info {};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0 || fstat(fd, &info) != 0) return false;
  if (AlreadySaved(info.st_rdev)) return true;
  if (savedCount == kMaxSaved) return false;
  saved[savedCount] = {fd, info.st_rdev, settings};
  savedCount = savedCount + 1;

  // cfmakeraw leaves the line speed alone: the BBS set it, the door keeps it.
  termios raw = settings;
  cfmakeraw(&raw);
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
