#include "platform/time/idle_poll.h"

#include <poll.h>

#include "platform/time/clock_real.h"
#include "platform/host.h"
#include "platform/signals.h"

namespace platform {

namespace {

class PollIdle : public Idle {
 public:
  PollIdle(const DoorTime& time, const Host& host) : time_(time), host_(host) {}
  void Wait(int maxMilliseconds) override;

 private:
  int Timeout(int maxMilliseconds) const;

  // One source of input: the line or the console.
  struct Source {
    int fd = -1;
    uint64_t looks = 0;  // its InputLooks
  };
  // Whether the source woke the last wait and has not been looked at since:
  // then what is readable there was left unread.
  bool LeftUnread(const Source& now) const;

  DoorTime time_;
  const Host& host_;
  Source woke_[2];  // the sources that woke the last wait, as they were then
};

bool PollIdle::LeftUnread(const Source& now) const {
  for (const Source& w : woke_)
    if (w.fd >= 0 && w.fd == now.fd && w.looks == now.looks) return true;
  return false;
}

// Real milliseconds until the nearest deadline, -1 for none: the loop's own
// and the next minute are of the door's time, the console's is real.
int PollIdle::Timeout(int maxMilliseconds) const {
  const Host& host = host_;
  int doorMs = maxMilliseconds;
  if (host.clock) doorMs = NearerDeadline(doorMs, static_cast<int>(MillisecondsToNextMinute(host.clock->Now())));
  int timeout = doorMs;
  if (doorMs > 0) {
    const int64_t ns = time_.RealNanoseconds(static_cast<unsigned>(doorMs));
    timeout = static_cast<int>((ns + 999999) / 1000000);
  }
  if (host.console) timeout = NearerDeadline(timeout, host.console->MillisecondsToDeadline());
  return timeout;
}

void PollIdle::Wait(int maxMilliseconds) {
  const Host& host = host_;
  FlushOutput(host);
  EndIfTerminationRequested(host.end);
  const int linkFd = host.link ? host.link->PollFd() : -1;
  // A hang-up with no caller's line open is the sysop's terminal going away.
  if (HangupSignalled() && linkFd < 0) EndProgram(host, 0);

  Source sources[2];
  if (host.link) sources[0] = {linkFd, host.link->InputLooks()};
  if (host.console) sources[1] = {host.console->PollFd(), host.console->InputLooks()};

  // A source that woke the last wait, was not looked at since and is
  // readable still was left unread by the loop that waits (one that watches
  // only the keyboard, say); waiting on it would return at once and spin. It
  // sits this wait out. Input that came after the door's last look wakes the
  // wait at once.
  pollfd fds[4];
  nfds_t count = 0;
  for (const Source& source : sources) {
    if (source.fd < 0) continue;
    pollfd p{source.fd, POLLIN, 0};
    if (LeftUnread(source) && poll(&p, 1, 0) > 0) continue;
    p.revents = 0;
    fds[count++] = p;
  }
  const nfds_t inputs = count;
  // Output the line did not take yet goes on as soon as it takes more.
  if (host.link && host.link->PendingOutput() > 0 && host.link->OutputFd() >= 0)
    fds[count++] = {host.link->OutputFd(), POLLOUT, 0};
  const int signalFd = SignalPollFd();
  if (signalFd >= 0) fds[count++] = {signalFd, POLLIN, 0};

  const int timeout = Timeout(maxMilliseconds);
  woke_[0] = woke_[1] = Source{};
  if (count == 0 && timeout < 0) return;  // nothing could ever end the wait
  if (poll(count ? fds : nullptr, count, timeout) > 0) {
    int n = 0;
    for (nfds_t i = 0; i < inputs && n < 2; ++i)
      if (fds[i].revents != 0) woke_[n++] = fds[i].fd == sources[0].fd ? sources[0] : sources[1];
    // A console's clients are served at once: a watcher waits for no key
    // loop to get its state.
    for (int i = 0; i < n; ++i)
      if (woke_[i].fd == sources[1].fd) host.console->Serve();
    if (signalFd >= 0 && fds[count - 1].revents != 0) DrainSignalPipe();
  }
  EndIfTerminationRequested(host.end);
}

}  // namespace

std::unique_ptr<Idle> MakePollIdle(const DoorTime& time, const Host& host) {
  return std::make_unique<PollIdle>(time, host);
}

}  // namespace platform
