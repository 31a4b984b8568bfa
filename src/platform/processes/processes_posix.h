#pragma once
#include <memory>

#include "platform/processes.h"

namespace platform {

// fork and exec. localTerminal: the sysop's terminal for programs run on it,
// -1 when the console has none. Every way out through end hangs up the
// programs still running (none: they are left).
class ProgramEnd;
std::unique_ptr<Processes> MakePosixProcesses(int localTerminal, ProgramEnd* end);

}  // namespace platform
