#include "platform/program_relay.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/signals.h"

namespace {

constexpr std::size_t kChunk = 16 * 1024;
constexpr int kTickMs = 100;
constexpr short kPeerHungUp = POLLHUP | POLLERR | POLLRDHUP;
// After the program's end, what it wrote last may still be on its way
// through the terminal; the terminal is read until it has been quiet this
// long.
constexpr auto kLastOutputWait = std::chrono::milliseconds(20);

class Relay {
 public:
  Relay(RunningProgram& program, RelayPeer& peer, const RelayHooks& hooks)
      : program_(program), peer_(peer), hooks_(hooks) {}
  RelayOutcome Run();

 private:
  void FromProgram();
  void ToProgram();
  void FromPeer();
  void ErrorOutput();
  bool Finished();

  RunningProgram& program_;
  RelayPeer& peer_;
  const RelayHooks& hooks_;
  std::string toProgram_;
  bool terminalClosed_ = false;  // every writer of the terminal is gone
  bool terminalEmpty_ = false;   // the last read found nothing more
  std::optional<uint16_t> result_;
  std::chrono::steady_clock::time_point ended_;
};

// The program's output goes to the peer only while the peer's queue has
// room; otherwise it stays in the terminal and the program waits.
void Relay::FromProgram() {
  std::size_t room = kRelayBound > peer_.Pending() ? kRelayBound - peer_.Pending() : 0;
  char buffer[kChunk];
  terminalEmpty_ = terminalClosed_;
  while (room > 0 && !terminalClosed_) {
    ssize_t n = read(program_.TerminalFd(), buffer, std::min(room, sizeof buffer));
    if (n > 0) {
      peer_.Put(std::string_view(buffer, static_cast<std::size_t>(n)));
      room -= std::min(room, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: nothing more now; EIO or 0: the program side is closed.
      if (!(n < 0 && errno == EAGAIN)) terminalClosed_ = true;
      terminalEmpty_ = true;
      break;
    }
  }
  peer_.Push();
}

void Relay::ToProgram() {
  while (!toProgram_.empty()) {
    ssize_t n = write(program_.TerminalFd(), toProgram_.data(), toProgram_.size());
    if (n > 0) {
      toProgram_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (!(n < 0 && errno == EAGAIN)) toProgram_.clear();  // nobody reads any more
      return;
    }
  }
}

void Relay::FromPeer() {
  char buffer[kChunk];
  while (toProgram_.size() < kRelayBound) {
    std::size_t n = peer_.Take(buffer, std::min(sizeof buffer, kRelayBound - toProgram_.size()));
    if (n == 0) break;
    toProgram_.append(buffer, n);
  }
  ToProgram();
}

void Relay::ErrorOutput() {
  char buffer[1024];
  ssize_t n = read(program_.ErrorFd(), buffer, sizeof buffer);
  if (n > 0) {
    if (hooks_.errorOutput) hooks_.errorOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
  } else if (!(n < 0 && (errno == EAGAIN || errno == EINTR))) {
    program_.CloseError();
  }
}

// Done when the program has ended, what it wrote has been read from its
// terminal, and the peer has taken it all.
bool Relay::Finished() {
  if (!result_) {
    result_ = program_.Ended();
    ended_ = std::chrono::steady_clock::now();
  }
  if (!result_) return false;
  FromProgram();
  if (!terminalEmpty_) ended_ = std::chrono::steady_clock::now();
  bool lastOutputIn = terminalClosed_ || (terminalEmpty_ && std::chrono::steady_clock::now() - ended_ >= kLastOutputWait);
  return lastOutputIn && peer_.Pending() == 0;
}

RelayOutcome Relay::Run() {
  if (program_.TerminalFd() < 0) terminalClosed_ = true;
  while (true) {
    EndIfTerminationRequested(hooks_.end);
    if (peer_.Gone()) {
      program_.HangUp();
      return {true, program_.Ended().value_or(0)};
    }
    if (Finished()) return {false, *result_};
    if (hooks_.tick) hooks_.tick();

    pollfd fds[5];
    nfds_t count = 0;
    int terminal = terminalClosed_ ? -1 : program_.TerminalFd();
    short terminalEvents = 0;
    if (peer_.Pending() < kRelayBound) terminalEvents |= POLLIN;
    if (!toProgram_.empty()) terminalEvents |= POLLOUT;
    if (terminal >= 0 && terminalEvents) fds[count++] = {terminal, terminalEvents, 0};
    // A full queue towards the program still watches the peer's hang-up.
    // After the program's end what the caller sends is the door's again.
    short peerEvents = toProgram_.size() < kRelayBound && !result_ ? POLLIN | POLLRDHUP : POLLRDHUP;
    nfds_t peerIn = peer_.InputFd() >= 0 ? count : 5;
    if (peer_.InputFd() >= 0) fds[count++] = {peer_.InputFd(), peerEvents, 0};
    if (peer_.Pending() > 0 && peer_.OutputFd() >= 0) fds[count++] = {peer_.OutputFd(), POLLOUT, 0};
    if (program_.ErrorFd() >= 0) fds[count++] = {program_.ErrorFd(), POLLIN, 0};
    if (program_.EndFd() >= 0) fds[count++] = {program_.EndFd(), POLLIN, 0};
    int timeout = result_ ? 20 : (program_.EndFd() >= 0 ? kTickMs : 20);
    if (poll(fds, count, timeout) < 0 && errno != EINTR) return {false, program_.Ended().value_or(0)};

    for (nfds_t i = 0; i < count; ++i)
      if (fds[i].revents && fds[i].fd == program_.ErrorFd()) ErrorOutput();
    // A caller that closed or reset its end is gone at once, whatever it
    // sent last: a lost carrier.
    if (peerIn < count && (fds[peerIn].revents & kPeerHungUp)) {
      program_.HangUp();
      return {true, program_.Ended().value_or(0)};
    }
    if (!result_) FromPeer();
    FromProgram();
  }
}

}  // namespace

RelayOutcome RelayProgram(RunningProgram& program, RelayPeer& peer, const RelayHooks& hooks) {
  Relay relay(program, peer, hooks);
  return relay.Run();
}

RelayOutcome WaitForProgram(RunningProgram& program, int watchFd,
                            const std::function<bool()>& watch, ProgramEnd* end) {
  while (true) {
    EndIfTerminationRequested(end);
    if (std::optional<uint16_t> result = program.Ended()) return {false, *result};
    if (watch && !watch()) {
      program.HangUp();
      return {true, program.Ended().value_or(0)};
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (program.EndFd() >= 0) fds[count++] = {program.EndFd(), POLLIN, 0};
    if (watchFd >= 0) fds[count++] = {watchFd, POLLIN | POLLRDHUP, 0};
    poll(fds, count, program.EndFd() >= 0 ? 250 : 50);
  }
}
