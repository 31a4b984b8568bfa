#pragma once

namespace platform {

// The door's signals: SIGPIPE is ignored (a write error says the caller is
// gone), SIGHUP is a lost carrier, SIGTERM, SIGINT and SIGQUIT end the door
// as ending the program with code 0 does. Handlers only set flags; the door acts on them at
// its next poll or wait, where ending is safe, and no wait of the door lasts
// long: the line's output never blocks, and blocking calls are interrupted
// (no SA_RESTART), so a wait in accept sees the flag too.
void InstallSignalHandlers();
bool HangupSignalled();
// After InstallSignalHandlers: a change of the terminal's size (SIGWINCH)
// wakes a wait on SignalPollFd too, for a program that draws to its size.
void WakeOnTerminalResize();
// The reading end of a pipe that every handled signal writes a byte into,
// so a wait in poll() wakes for a signal that came just before it began;
// -1 before InstallSignalHandlers. DrainSignalPipe empties it.
int SignalPollFd();
void DrainSignalPipe();
bool TerminationRequested();
// Ends the program (code 0) when a termination signal came in: through end,
// or without clean-ups when there is none.
class ProgramEnd;
void EndIfTerminationRequested(ProgramEnd* end);

}  // namespace platform
