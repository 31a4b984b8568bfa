/*
 * Shows a door's screen on this terminal and sends the typing back, over a Unix socket. One loop
 * polls both sides: received bytes go through a FrameReader, whose finished grids the TtyConsole
 * draws, and keys and changed shift flags leave as command lines. In passthrough, both directions
 * bypass the grid and the key decoder. The socket is connected first, so a failure there leaves
 * the terminal untouched.
 */
#include "platform/console_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_frame.h"
#include "platform/console_tty.h"

namespace {

// Pressing Shift alone gives poll nothing to report, so the wait has to time out for the flags to
// be read.
constexpr int kShiftPollMs = 50;  // how often the shift flags are looked at

int Connect(const std::string& path, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path would leave no room for the final zero, which comes from the zeroed
  // address since copy writes none.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error = path + ": path empty or too long";
    return -1;
  }
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  error = path + ": " + std::strerror(errno);
  if (fd >= 0) close(fd);
  return -1;
}

void WriteTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool SendAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // With MSG_NOSIGNAL a closed peer shows up as a failed send; SIGPIPE could end the process
    // with the terminal still raw.
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string ShiftCommand(const ShiftFlags& f) {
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
  // What was typed before the quit key still goes out and the rest is dropped; without one, npos
  // makes substr take it all.
  size_t quit = typed.find(static_cast<char>(kConsoleClientQuitKey));
  commands += PassthroughLines("in", typed.substr(0, quit));
  return quit == std::string_view::npos;
}

// Into a program's terminal: the screen cleared, lines wrapping as a
// terminal's do. Out of it: the door's whole screen drawn again.
constexpr char kPassthroughStart[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h";

}  // namespace

bool RunConsoleClient(const std::string& path, std::string& error) {
  int fd = Connect(path, error);
  if (fd < 0) return false;
  auto tty = TtyConsole::Open(0, 1, &error);
  if (!tty) {
    close(fd);
    return false;
  }
  FrameReader reader;
  ScreenGrid grid;
  ShiftFlags sent;
  bool afterZero = false;  // the next key is a scan code
  bool running = true;
  bool passthrough = false;
  while (running) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {passthrough ? STDIN_FILENO : tty->PollFd(), POLLIN, 0}};
    poll(fds, 2, kShiftPollMs);
    if (fds[0].revents) {
      char buffer[65536];
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0 && !(n < 0 && errno == EINTR)) break;
      if (n > 0) reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      // The local flag still holds the state before this chunk, so comparing it with the reader's
      // finds the switch. Clearing must come before the program's first output.
      if (reader.Passthrough() && !passthrough) WriteTerminal(kPassthroughStart);
      WriteTerminal(reader.TakePassthroughOutput());
      if (passthrough && !reader.Passthrough()) {
        // Leaving and re-entering the screen invalidates what the renderer drew, so the next grid
        // is drawn whole.
        tty->Suspend();
        tty->Resume();
      }
      passthrough = reader.Passthrough();
      if (!passthrough && reader.TakeFrame(grid)) tty->ShowGrid(grid);
      // Checked after the frame, so a last screen that came along with the bye is still drawn.
      if (reader.Bye()) break;
    }
    std::string commands;
    if (passthrough) {
      if (fds[1].revents) running = TypedForProgram(commands);
      if (!commands.empty() && !SendAll(fd, commands)) break;
      continue;
    }
    while (running && tty->KeyAvailable()) {
      uint8_t key = tty->ReadKey();
      if (key == kConsoleClientQuitKey && !afterZero) {
        running = false;
        break;
      }
      // After a 0 the next key is a scan code: in 0, 29 the 29 does not quit, and in 0, 0 the
      // second 0 announces nothing.
      afterZero = !afterZero && key == 0;
      commands += "key " + std::to_string(key) + "\n";
    }
    ShiftFlags now = tty->Shift();
    if (now.leftShift != sent.leftShift || now.rightShift != sent.rightShift || now.scrollLock != sent.scrollLock) {
      commands += ShiftCommand(now);
      sent = now;
    }
    if (!commands.empty() && !SendAll(fd, commands)) break;
  }
  tty->Restore();
  close(fd);
  return true;
}
