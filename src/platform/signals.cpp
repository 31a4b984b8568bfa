/*
 * Turns hangup and termination signals into two flags that ordinary code polls, so the program is
 * ended from there and not from inside a handler.
 */
#include "platform/signals.h"

#include <signal.h>

#include "platform/host.h"

namespace {

// No code clears either flag, so a signal once noted stays noted; volatile makes each poll read it
// afresh.
volatile sig_atomic_t hangup = 0;
volatile sig_atomic_t termination = 0;

void OnHangup(int) { hangup = 1; }
void OnTermination(int) { termination = 1; }

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTermination);
  Handle(SIGINT, OnTermination);
  Handle(SIGQUIT, OnTermination);
}

bool HangupSignalled() { return hangup != 0; }
bool TerminationRequested() { return termination != 0; }

void EndIfTerminationRequested() {
  if (termination) EndProgram(0);
}
