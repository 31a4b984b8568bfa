#include "platform/program_relay.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/signals.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr short kPeerHungUp = POLLHUP | POLLERR | POLLRDHUP;
constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
// After the program's end, what it wrote last may still be on its way
// through a terminal (or a socket something it started still holds); the
// line is read until it has been quiet this long.
constexpr auto kLastOutputWait = std::chrono::milliseconds(20);

int MillisecondsUntil(SteadyClock::time_point when) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(when - SteadyClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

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
  void Tick();
  bool StalledNow() const;
  RelayOutcome HungUp(bool stalled);

  RunningProgram& program_;
  RelayPeer& peer_;
  const RelayHooks& hooks_;
  std::string toProgram_;
  bool lineClosed_ = false;  // every writer of the program's line is gone
  bool lineEmpty_ = false;   // the last read found nothing more
  bool peerMayHaveMore_ = true;  // the peer's input is worth a look
  bool endSeen_ = true;          // the program may have ended: worth a wait call
  std::optional<uint16_t> result_;
  SteadyClock::time_point ended_;
  SteadyClock::time_point lastMoved_ = SteadyClock::now();  // a byte went either way
  SteadyClock::time_point nextTick_ = SteadyClock::now();
};

// The program's output goes to the peer only while the peer's queue has
// room; otherwise it stays in the line and the program waits. A short read
// has emptied the line for now.
void Relay::FromProgram() {
  std::size_t room = kRelayBound > peer_.Pending() ? kRelayBound - peer_.Pending() : 0;
  char buffer[kChunk];
  lineEmpty_ = lineClosed_;
  while (room > 0 && !lineClosed_) {
    const std::size_t asked = std::min(room, sizeof buffer);
    ssize_t n = read(program_.LineFd(), buffer, asked);
    if (n > 0) {
      peer_.Put(std::string_view(buffer, static_cast<std::size_t>(n)));
      room -= static_cast<std::size_t>(n);
      lastMoved_ = SteadyClock::now();
      if (static_cast<std::size_t>(n) < asked) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: nothing more now; EIO or 0: the program side is closed.
      if (!(n < 0 && errno == EAGAIN)) lineClosed_ = true;
      lineEmpty_ = true;
      break;
    }
  }
  peer_.Push();
}

void Relay::ToProgram() {
  while (!toProgram_.empty()) {
    ssize_t n = write(program_.LineFd(), toProgram_.data(), toProgram_.size());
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

// Takes what the peer sent when it may have something; what the bound
// leaves behind is taken once the program has read.
void Relay::FromPeer() {
  char buffer[kChunk];
  while (peerMayHaveMore_ && toProgram_.size() < kRelayBound) {
    std::size_t n = peer_.Take(buffer, std::min(sizeof buffer, kRelayBound - toProgram_.size()));
    if (n == 0) peerMayHaveMore_ = false;
    else lastMoved_ = SteadyClock::now();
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
// line, and the peer has taken it all.
bool Relay::Finished() {
  if (!result_ && endSeen_) {
    result_ = program_.Ended();
    ended_ = SteadyClock::now();
    endSeen_ = program_.EndFd() < 0;
  }
  if (!result_) return false;
  FromProgram();
  if (!lineEmpty_) ended_ = SteadyClock::now();
  bool lastOutputIn = lineClosed_ || (lineEmpty_ && SteadyClock::now() - ended_ >= kLastOutputWait);
  return lastOutputIn && peer_.Pending() == 0;
}

void Relay::Tick() {
  nextTick_ = SteadyClock::now() + kTick;
  if (hooks_.tick) hooks_.tick();
}

bool Relay::StalledNow() const {
  return hooks_.stallSeconds > 0 && !result_ &&
         SteadyClock::now() - lastMoved_ >= std::chrono::seconds(hooks_.stallSeconds);
}

RelayOutcome Relay::HungUp(bool stalled) {
  program_.HangUp();
  return {!stalled, stalled, program_.Ended().value_or(0)};
}

RelayOutcome Relay::Run() {
  if (program_.LineFd() < 0) lineClosed_ = true;
  while (true) {
    EndIfTerminationRequested(hooks_.end);
    if (peer_.Gone()) return HungUp(false);
    if (Finished()) return {false, false, *result_};
    if (StalledNow()) return HungUp(true);
    if (SteadyClock::now() >= nextTick_) Tick();

    enum { kLine, kPeerIn, kPeerOut, kError, kEnd, kConsole, kSignal, kSlots };
    pollfd fds[kSlots];
    for (pollfd& p : fds) p = {-1, 0, 0};
    const bool room = peer_.Pending() < kRelayBound;
    if (!lineClosed_) fds[kLine] = {program_.LineFd(), static_cast<short>((room ? POLLIN : 0) | (toProgram_.empty() ? 0 : POLLOUT)), 0};
    // A full queue towards the program still watches the peer's hang-up.
    // After the program's end what the caller sends is the door's again.
    short peerEvents = toProgram_.size() < kRelayBound && !result_ ? POLLIN | POLLRDHUP : POLLRDHUP;
    fds[kPeerIn] = {peer_.InputFd(), peerEvents, 0};
    if (peer_.Pending() > 0) fds[kPeerOut] = {peer_.OutputFd(), POLLOUT, 0};
    fds[kError] = {program_.ErrorFd(), POLLIN, 0};
    fds[kEnd] = {program_.EndFd(), POLLIN, 0};
    fds[kConsole] = {hooks_.consoleFd, POLLIN, 0};
    fds[kSignal] = {SignalPollFd(), POLLIN, 0};
    for (pollfd& p : fds)
      if (p.events == 0) p.fd = -1;
    int timeout = result_ || program_.EndFd() < 0 ? 20 : MillisecondsUntil(nextTick_);
    if (poll(fds, kSlots, timeout) < 0 && errno != EINTR) return {false, false, program_.Ended().value_or(0)};

    if (fds[kError].revents) ErrorOutput();
    if (fds[kEnd].revents) endSeen_ = true;
    if (fds[kSignal].revents) DrainSignalPipe();
    // A caller that closed or reset its end is gone at once, whatever it
    // sent last: a lost carrier.
    if (fds[kPeerIn].revents & kPeerHungUp) return HungUp(false);
    if (fds[kConsole].revents) Tick();
    if (fds[kPeerIn].revents & POLLIN) peerMayHaveMore_ = true;
    if (!result_ && (peerMayHaveMore_ || !toProgram_.empty())) FromPeer();
    // Read when the line says so, and when the peer took some of its queue
    // (a peer without a descriptor is pushed every time round).
    if ((fds[kLine].revents & kReadable) || fds[kPeerOut].revents || (peer_.Pending() > 0 && peer_.OutputFd() < 0))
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
    if (std::optional<uint16_t> result = program.Ended()) return {false, false, *result};
    if (watch && !watch()) {
      program.HangUp();
      return {true, false, program.Ended().value_or(0)};
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (program.EndFd() >= 0) fds[count++] = {program.EndFd(), POLLIN, 0};
    if (watchFd >= 0) fds[count++] = {watchFd, POLLIN | POLLRDHUP, 0};
    poll(fds, count, program.EndFd() >= 0 ? 250 : 50);
  }
}

}  // namespace platform
