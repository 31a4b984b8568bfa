#pragma once
// The door's signals: SIGPIPE is ignored (a write error says the caller is
// gone), SIGHUP is a lost carrier, SIGTERM, SIGINT and SIGQUIT end the door
// as EndProgram(0) does. Handlers only set flags; the door acts on them at
// its next poll, where ending is safe. Blocking calls are interrupted
// (no SA_RESTART), so a wait in accept or write sees the flag too.
void InstallSignalHandlers();
bool HangupSignalled();
bool TerminationRequested();
// EndProgram(0) when a termination signal came in.
void EndIfTerminationRequested();
