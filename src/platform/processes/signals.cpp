/*
 * Turns signals into flags and a wake-up byte in a pipe, so that a poll on SignalPollFd returns
 * and ordinary code acts on the flags. InstallSignalHandlers must come before
 * WakeOnTerminalResize, which does nothing without the pipe. The flags stay set once raised, while
 * DrainSignalPipe empties the pipe so that the next poll can wait again.
 */
#include "platform/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/program_end.h"

namespace platform {

namespace {

volatile sig_atomic_t hangup = 0;
volatile sig_atomic_t termination = 0;
int wakePipe[2] = {-1, -1};

// write() is async-signal-safe; the pipe is non-blocking, so a full pipe
// (a wake-up is waiting already) loses nothing. errno belongs to the code
// the signal interrupted.
void WakeTheWait() {
  if (wakePipe[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  if (write(wakePipe[1], &byte, 1) < 0) {
  }
  errno = saved;
}

void OnHangup(int) {
  hangup = 1;
  WakeTheWait();
}

void OnResize(int) { WakeTheWait(); }

void OnTermination(int) {
  termination = 1;
  WakeTheWait();
}

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, a blocking read that a handler interrupts fails with EINTR.
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTermination);
  Handle(SIGINT, OnTermination);
  Handle(SIGQUIT, OnTermination);
}

void WakeOnTerminalResize() {
  if (wakePipe[0] >= 0) Handle(SIGWINCH, OnResize);
}

bool HangupSignalled() { return hangup != 0; }
bool TerminationRequested() { return termination != 0; }

int SignalPollFd() { return wakePipe[0]; }

void DrainSignalPipe() {
  char bytes[64];
  // Ends at the read that finds the pipe empty: 70 waiting bytes take reads of 64 and 6, then
  // EAGAIN gives -1.
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void EndIfTerminationRequested(ProgramEnd* end) {
  if (!termination) return;
  if (end) end->End(0);
  std::exit(0);
}

}  // namespace platform
