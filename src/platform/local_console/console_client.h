#pragma once
#include <string>

#include "platform/local_console/console_frame.h"
#include "platform/local_console.h"

namespace platform {

class TtyConsole;

// The sysop's side of a door run with --console=socket:PATH, on this
// terminal: shows the door's screen and sends the keys typed here (and the
// Linux console's shift flags). Returns when the door says bye, the
// connection ends or Ctrl-] is pressed; false, with the reason, when it
// cannot start.
constexpr unsigned char kConsoleClientQuitKey = 0x1D;  // Ctrl-]
bool RunConsoleClient(const std::string& path, std::string& error);

// One door's console on this terminal, served from a loop that waits on
// more than it (kvconsole's, the station's): frames come in, keys go out,
// a passthrough's program gets the terminal as it is.
class ConsoleAttachment {
 public:
  // Takes the connected socket; closes it at the end.
  ConsoleAttachment(int socketFd, TtyConsole& tty);
  ~ConsoleAttachment();
  ConsoleAttachment(const ConsoleAttachment&) = delete;
  ConsoleAttachment& operator=(const ConsoleAttachment&) = delete;

  int SocketFd() const { return fd_; }
  // What to wait on for the keys: the terminal, raw in a passthrough.
  int InputFd() const;
  // Milliseconds until the shift flags are looked at again.
  static constexpr int kShiftPollMs = 50;

  enum class Outcome { kGoingOn, kQuit, kEnded };
  // After a wait: takes what the door sent when socketReady, and the keys
  // (Ctrl-] is kQuit); kEnded when the door said bye or went.
  [[nodiscard]] Outcome Serve(bool socketReady, bool inputReady);
  // The newest screen since the last call, if one came (never in a
  // passthrough).
  bool TakeFrame(ScreenGrid& grid);
  bool Passthrough() const { return passthrough_; }

 private:
  bool Receive();
  bool SendKeys(bool inputReady);

  int fd_;
  TtyConsole& tty_;
  FrameReader reader_;
  ShiftFlags sent_;
  bool afterZero_ = false;  // the next key is a scan code
  bool passthrough_ = false;
  bool quit_ = false;
};

}  // namespace platform
