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

// The host's own restore runs at exit (the start-up registers it), so the
// door's end and every other way out share it.
void EndProgram(int exitCode) {
  RunProgramEndCleanups();
  if (theHost.terminate) theHost.terminate(exitCode);
  std::exit(exitCode);
}
