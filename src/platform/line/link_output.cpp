#include "platform/line/link_output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/time/clock_real.h"
#include "platform/idle.h"
#include "platform/signals.h"

namespace platform {

namespace {

// How often a wait for room looks at the stall clock.
constexpr int kWaitTickMs = 50;
// The end's last flush: the whole time, and the time without progress.
constexpr uint64_t kDrainMs = 1000;
constexpr uint64_t kDrainIdleMs = 250;

}  // namespace

LinkOutput::~LinkOutput() { Detach(); }

void LinkOutput::Attach(int fd, bool socket) {
  Detach();
  fd_ = fd;
  socket_ = socket;
  // A socket is written with MSG_DONTWAIT; anything else (a terminal, a
  // pipe) needs the flag on the descriptor, given back at the end.
  if (!socket_) {
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0)
      savedFlags_ = flags;
  }
}

void LinkOutput::Detach() {
  if (fd_ >= 0 && savedFlags_ >= 0) fcntl(fd_, F_SETFL, savedFlags_);
  savedFlags_ = -1;
  fd_ = -1;
}

void LinkOutput::Clear() {
  bytes_.clear();
  head_ = 0;
}

bool LinkOutput::Stalled() const {
  return stallMs_ > 0 && Pending() > 0 && SteadyMilliseconds() - lastProgressMs_ >= stallMs_;
}

LinkOutput::Taken LinkOutput::WriteOnce() {
  ++writeCalls_;
  const char* data = bytes_.data() + head_;
  ssize_t n = socket_ ? send(fd_, data, Pending(), MSG_NOSIGNAL | MSG_DONTWAIT)
                      : write(fd_, data, Pending());
  if (n > 0) {
    head_ += static_cast<std::size_t>(n);
    lastProgressMs_ = SteadyMilliseconds();
    if (head_ == bytes_.size()) Clear();
    else if (head_ >= bytes_.size() / 2) {
      bytes_.erase(0, head_);
      head_ = 0;
    }
    return Taken::kSome;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Taken::kNone;
  return Taken::kGone;  // EPIPE, ECONNRESET, EIO: the caller is gone
}

bool LinkOutput::Write() {
  if (fd_ < 0) return false;
  // The stall clock runs from the moment output starts to wait.
  if (head_ == 0 && lastProgressMs_ == 0) lastProgressMs_ = SteadyMilliseconds();
  while (Pending() > 0) {
    Taken taken = WriteOnce();
    if (taken == Taken::kGone) return false;
    if (taken == Taken::kNone) return !Stalled();
  }
  lastProgressMs_ = 0;
  return true;
}

bool LinkOutput::WaitForRoom() {
  if (waiting_) return true;  // a service's own output: it only queues
  waiting_ = true;
  bool gone = false;
  while (!gone && Full()) {
    EndIfTerminationRequested(end_);
    if (HangupSignalled()) {
      gone = true;
      break;
    }
    // The door's one wait: it wakes for room on the line, a key, a signal.
    if (idle_) {
      idle_->Wait(kWaitTickMs);
    } else {
      pollfd writable{fd_, POLLOUT, 0};
      poll(&writable, 1, kWaitTickMs);
    }
    if (!Write()) gone = true;
    if (serve_) serve_();
  }
  waiting_ = false;
  return !gone;
}

void LinkOutput::Drain() {
  const uint64_t start = SteadyMilliseconds();
  uint64_t progress = start;
  while (fd_ >= 0 && Pending() > 0) {
    uint64_t now = SteadyMilliseconds();
    if (now - start >= kDrainMs || now - progress >= kDrainIdleMs) break;
    pollfd writable{fd_, POLLOUT, 0};
    poll(&writable, 1, static_cast<int>(kDrainIdleMs - (now - progress)));
    std::size_t before = Pending();
    if (WriteOnce() == Taken::kGone) break;
    if (Pending() < before) progress = SteadyMilliseconds();
  }
  Clear();
}

}  // namespace platform
