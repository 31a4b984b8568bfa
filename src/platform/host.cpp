/*
 * Null services are skipped; the link is flushed before the screen shows, and ending the program
 * never returns.
 */
#include "platform/host.h"

#include <cstdlib>

namespace platform {

void FlushOutput(const Host& host) {
  if (host.link) host.link->Flush();
  if (host.console && host.screen) host.console->Show(*host.screen);
}

void EndProgram(const Host& host, int exitCode) {
  if (host.end) host.end->End(exitCode);
  std::exit(exitCode);
}

}  // namespace platform
