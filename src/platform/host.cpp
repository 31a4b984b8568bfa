#include "platform/host.h"

#include <cstdlib>

#include "platform/program_end.h"

namespace {
Host theHost;
}

Host& TheHost() { return theHost; }
void SetHost(const Host& host) { theHost = host; }

void FlushOutput() {
  if (theHost.link) theHost.link->Flush();
  if (theHost.console && theHost.screen) theHost.console->Show(*theHost.screen);
}

void EndProgram(int exitCode) {
  RunProgramEndCleanups();
  if (theHost.terminate) theHost.terminate(exitCode);
  FlushOutput();
  if (theHost.speaker) theHost.speaker->Off();
  if (theHost.console) theHost.console->Restore();
  std::exit(exitCode);
}
