#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/options.h"

namespace platform {

// The back ends of the run, the way out and the Host over them; main holds
// them until the process ends, and the way out closes them.
struct HostParts {
  // The caller gets the last output, the speaker stops, the console goes
  // back and the set-up errors are written; then the back ends close, the
  // last made first (the line's terminal goes back as the line closes).
  void Close();

  std::unique_ptr<Clock> clock;
  std::unique_ptr<core::TextScreen> screen;
  std::unique_ptr<LocalConsole> console;
  std::unique_ptr<Link> link;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Idle> idle;
  std::unique_ptr<Processes> processes;
  Files files;
  ProgramEnd end;
  SetupReport setup;
  Host host;
};

// Builds the real back ends the options choose, and the Host. Null when one
// cannot be made (after a message). Without --link the line is the WHERE
// that defaultLine gives when the link opens (from the drop file, read later).
[[nodiscard]] std::unique_ptr<HostParts> StartHost(const HostOptions& options,
                                                   std::function<std::string()> defaultLine);
// The program file's full path from argument 0 (PATH searched for a bare name).
std::string ProgramPath(const std::string& argument0);

}  // namespace platform
