/*
 * Reads the options, builds the host from them and runs the session on it. An exit code from the
 * options ends the program before any host is started.
 */
#include <string>
#include <vector>

#include "platform/link_backends.h"
#include "platform/options.h"
#include "platform/startup.h"
#include "records/session_info.h"
#include "session/driver.h"

namespace {
// The caller's line without --link, as the drop file names it.
std::string DropFileLine() {
  return platform::DefaultLineWhere(records::sessionInfo.commType, records::sessionInfo.commHandle, records::sessionInfo.comPortIndex);
}
}  // namespace

int main(int argc, char** argv) {
  const platform::HostOptionsRead read = platform::ReadHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (read.exitCode) return *read.exitCode;
  // DropFileLine is passed uncalled, so the session records are read only when it is invoked.
  std::unique_ptr<platform::HostParts> parts = StartHost(read.options, DropFileLine);
  if (!parts) return 0;
  session::RunSession(parts->host, platform::ProgramPath(argc > 0 ? argv[0] : "kalvor"), read.options);
}
