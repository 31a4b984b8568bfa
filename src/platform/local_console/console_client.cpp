/*
 * Joins this terminal to a door's console socket. RunConsoleClient waits on the socket and the
 * keys and calls Serve after each wait, then draws a new frame if one came. Serve takes the door's
 * data before the keys, so the keys go out in the mode the door has just set: as "key" lines
 * normally, as "in" lines in a passthrough.
 */
#include "platform/local_console/console_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/local_console/console_tty.h"
#include "platform/local_console/unix_stream.h"

namespace platform {

namespace {

// Goes on after a partial write or a signal; on another error the rest of the bytes is dropped.
void WriteTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string ShiftCommand(const ShiftFlags& f) {
  // The order is left, right, scroll lock: left shift with scroll lock gives "shift 1 0 1".
  return std::string("shift ") + (f.leftShift ? "1 " : "0 ") + (f.rightShift ? "1 " : "0 ") +
         (f.scrollLock ? "1\n" : "0\n");
}

// Sends what is typed on this terminal as it is, for a program of the door
// in passthrough; false when the sysop asked to leave.
bool TypedForProgram(std::string& commands) {
  char buffer[512];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return true;
  std::string_view typed(buffer, static_cast<size_t>(n));
  size_t quit = typed.find(static_cast<char>(kConsoleClientQuitKey));
  // What was typed ahead of the quit key still goes to the program, what follows it is dropped;
  // without the key the whole buffer goes.
  commands += PassthroughLines("in", typed.substr(0, quit));
  return quit == std::string_view::npos;
}

// Into a program's terminal: the screen cleared, lines wrapping as a
// terminal's do. Out of it: the door's whole screen drawn again.
constexpr char kPassthroughStart[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h";

}  // namespace

ConsoleAttachment::ConsoleAttachment(int socketFd, TtyConsole& tty) : fd_(socketFd), tty_(tty) {}

ConsoleAttachment::~ConsoleAttachment() { close(fd_); }

int ConsoleAttachment::InputFd() const { return passthrough_ ? STDIN_FILENO : tty_.PollFd(); }

ConsoleAttachment::Outcome ConsoleAttachment::Serve(bool socketReady, bool inputReady) {
  if (socketReady && !Receive()) return Outcome::kEnded;
  if (!SendKeys(inputReady)) return Outcome::kEnded;
  return quit_ ? Outcome::kQuit : Outcome::kGoingOn;
}

// False when the door said bye or the connection ended.
bool ConsoleAttachment::Receive() {
  char buffer[65536];
  ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  // A result of 0 means the door closed the connection; a signal or an empty socket does not end
  // it.
  if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) return false;
  if (n > 0) reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  // passthrough_ still holds the mode before this read, so the screen is cleared once, ahead of
  // the program's first output.
  if (reader_.Passthrough() && !passthrough_) WriteTerminal(kPassthroughStart);
  WriteTerminal(reader_.TakePassthroughOutput());
  // Comes after the program's last output is written, so that the redraw covers it.
  if (passthrough_ && !reader_.Passthrough()) {
    tty_.Suspend();
    tty_.Resume();
  }
  passthrough_ = reader_.Passthrough();
  return !reader_.Bye();
}

bool ConsoleAttachment::TakeFrame(ScreenGrid& grid) { return !passthrough_ && reader_.TakeFrame(grid); }

// False when the door can take no more.
bool ConsoleAttachment::SendKeys(bool inputReady) {
  std::string commands;
  if (passthrough_) {
    if (inputReady) quit_ = !TypedForProgram(commands);
    return commands.empty() || SendAll(fd_, commands);
  }
  while (!quit_ && tty_.KeyAvailable()) {
    uint8_t key = tty_.ReadKey();
    // After a 0 the next byte is a scan code: 0 and 29 are both sent, while 29 alone quits. In 0,
    // 0 the second is the scan code and a new key follows.
    if (key == kConsoleClientQuitKey && !afterZero_) {
      quit_ = true;
      break;
    }
    afterZero_ = !afterZero_ && key == 0;
    commands += "key " + std::to_string(key) + "\n";
  }
  // Only a change is sent; sent_ starts with all flags off, as does the comparison.
  ShiftFlags now = tty_.Shift();
  if (now.leftShift != sent_.leftShift || now.rightShift != sent_.rightShift || now.scrollLock != sent_.scrollLock) {
    commands += ShiftCommand(now);
    sent_ = now;
  }
  return commands.empty() || SendAll(fd_, commands);
}

bool RunConsoleClient(const std::string& path, std::string& error) {
  int fd = ConnectUnixStream(path, false, error);
  if (fd < 0) return false;
  core::Result<std::unique_ptr<TtyConsole>> opened = TtyConsole::Open(0, 1);
  if (!opened) {
    error = opened.error();
    close(fd);
    return false;
  }
  std::unique_ptr<TtyConsole> tty = std::move(opened).value();
  {
    // From here the attachment owns fd; the block ends it, closing the socket, before the terminal
    // is restored.
    ConsoleAttachment console(fd, *tty);
    ScreenGrid grid;
    for (;;) {
      pollfd fds[2] = {{console.SocketFd(), POLLIN, 0}, {console.InputFd(), POLLIN, 0}};
      poll(fds, 2, ConsoleAttachment::kShiftPollMs);
      const ConsoleAttachment::Outcome outcome = console.Serve(fds[0].revents != 0, fds[1].revents != 0);
      // Done before the outcome is looked at, so a last screen that came together with "bye" is
      // still drawn.
      if (console.TakeFrame(grid)) tty->ShowGrid(grid);
      if (outcome != ConsoleAttachment::Outcome::kGoingOn) break;
    }
  }
  tty->Restore();
  return true;
}

}  // namespace platform
