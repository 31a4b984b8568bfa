#pragma once
// Raw mode for the terminals that are the caller's line (a pseudo-terminal
// from the BBS, a serial device), their settings given back at the end.
#include <sys/types.h>
#include <termios.h>

#include <vector>

namespace platform {

class TerminalModes {
 public:
  TerminalModes() = default;
  ~TerminalModes() { RestoreAll(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Raw mode on fd when it is a terminal; the first setting of each terminal
  // is remembered. A serial port keeps its character size, parity and flow
  // control (keepPortSettings). False when fd is no terminal.
  bool MakeRaw(int fd, bool keepPortSettings = false);
  // Puts every remembered terminal back and forgets them.
  void RestoreAll();

 private:
  struct Saved {
    int fd;
    dev_t device;
    termios settings;
  };
  std::vector<Saved> saved_;
};

}  // namespace platform
