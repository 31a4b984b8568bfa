#include "platform/line/link_terminal_mode.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

bool TerminalModes::MakeRaw(int fd, bool keepPortSettings) {
  termios settings{};
  struct stat info {};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0 || fstat(fd, &info) != 0) return false;
  for (const Saved& s : saved_)
    if (s.device == info.st_rdev) return true;
  saved_.push_back({fd, info.st_rdev, settings});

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

void TerminalModes::RestoreAll() {
  for (const Saved& s : saved_) tcsetattr(s.fd, TCSANOW, &s.settings);
  saved_.clear();
}

}  // namespace platform
