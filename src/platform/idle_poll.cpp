#include "platform/idle_poll.h"

#include <poll.h>

#include "platform/clock_real.h"
#include "platform/host.h"
#include "platform/signals.h"

namespace {

class PollIdle : public Idle {
 public:
  explicit PollIdle(const DoorTime& time) : time_(time) {}
  void Wait(int maxMilliseconds) override;

 private:
  int Timeout(int maxMilliseconds) const;

  DoorTime time_;
  // Descriptors that were readable when the last wait ended.
  int wokeBy_[2] = {-1, -1};
};

// Real milliseconds until the nearest deadline, -1 for none: the loop's own
// and the next minute are of the door's time, the console's is real.
int PollIdle::Timeout(int maxMilliseconds) const {
  const Host& host = TheHost();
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
  FlushOutput();
  EndIfTerminationRequested();
  const Host& host = TheHost();
  const int linkFd = host.link ? host.link->PollFd() : -1;
  // A hang-up with no caller's line open is the sysop's terminal going away.
  if (HangupSignalled() && linkFd < 0) EndProgram(0);

  pollfd fds[4];
  nfds_t count = 0;
  for (int fd : {linkFd, host.console ? host.console->PollFd() : -1})
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};

  // A descriptor that woke the last wait and is readable still was left
  // unread by the loop that waits (one that watches only the keyboard, say);
  // waiting on it would return at once and spin. It sits this wait out.
  pollfd again[2];
  nfds_t woke = 0;
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].fd == wokeBy_[0] || fds[i].fd == wokeBy_[1]) again[woke++] = {fds[i].fd, POLLIN, 0};
  if (woke > 0 && poll(again, woke, 0) > 0) {
    nfds_t kept = 0;
    for (nfds_t i = 0; i < count; ++i) {
      bool unread = false;
      for (nfds_t k = 0; k < woke; ++k) unread |= again[k].fd == fds[i].fd && again[k].revents != 0;
      if (!unread) fds[kept++] = fds[i];
    }
    count = kept;
  }
  const nfds_t inputs = count;
  // Output the line did not take yet goes on as soon as it takes more.
  if (host.link && host.link->PendingOutput() > 0 && host.link->OutputFd() >= 0)
    fds[count++] = {host.link->OutputFd(), POLLOUT, 0};
  const int signalFd = SignalPollFd();
  if (signalFd >= 0) fds[count++] = {signalFd, POLLIN, 0};

  const int timeout = Timeout(maxMilliseconds);
  wokeBy_[0] = wokeBy_[1] = -1;
  if (count == 0 && timeout < 0) return;  // nothing could ever end the wait
  if (poll(count ? fds : nullptr, count, timeout) > 0) {
    int n = 0;
    for (nfds_t i = 0; i < inputs; ++i)
      if (fds[i].revents != 0) wokeBy_[n++] = fds[i].fd;
    if (signalFd >= 0 && fds[count - 1].revents != 0) DrainSignalPipe();
  }
  EndIfTerminationRequested();
}

}  // namespace

std::unique_ptr<Idle> MakePollIdle(const DoorTime& time) { return std::make_unique<PollIdle>(time); }
