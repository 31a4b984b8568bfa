#include "platform/host.h"

#include <cstdlib>

#include "platform/program_end.h"

namespace {
Host theHost;
}

Host& TheHost() { return theHost; }
void SetHost(const Host& host) { theHost = host; }

void FlushOutput(const Host& host) {
  if (host.link) host.link->Flush();
  if (host.console && host.screen) host.console->Show(*host.screen);
}

void EndProgram(int exitCode) {
  RunProgramEndCleanups();
  if (theHost.terminate) theHost.terminate(exitCode);
  FlushOutput(theHost);
  if (theHost.speaker) theHost.speaker->Off();
  if (theHost.console) theHost.console->Restore();
  std::exit(exitCode);
}
