#pragma once
#include <memory>

#include "platform/processes.h"

// fork and exec. localTerminal: the sysop's terminal for programs run on it,
// -1 when the console has none.
std::unique_ptr<Processes> MakePosixProcesses(int localTerminal);
