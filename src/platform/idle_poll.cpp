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
  DoorTime time_;
};

void PollIdle::Wait(int maxMilliseconds) {
  FlushOutput();
  EndIfTerminationRequested();
  const Host& host = TheHost();
  int linkFd = host.link ? host.link->PollFd() : -1;
  // A hang-up with no caller's line open is the sysop's terminal going away.
  if (HangupSignalled() && linkFd < 0) EndProgram(0);

  pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {linkFd, host.console ? host.console->PollFd() : -1})
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};

  // A descriptor that is readable already was left unread by the loop that
  // waits (one that watches only the keyboard, say); waiting on it would
  // return at once and spin. It sits this wait out.
  if (count > 0 && poll(fds, count, 0) > 0) {
    nfds_t kept = 0;
    for (nfds_t i = 0; i < count; ++i)
      if (fds[i].revents == 0) fds[kept++] = fds[i];
    count = kept;
  }
  for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
  const int64_t ns = time_.RealNanoseconds(maxMilliseconds > 0 ? static_cast<unsigned>(maxMilliseconds) : 0);
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ppoll(count ? fds : nullptr, count, &timeout, nullptr);
}

}  // namespace

std::unique_ptr<Idle> MakePollIdle(const DoorTime& time) { return std::make_unique<PollIdle>(time); }
