#pragma once
// Runs programs for the door where they belong: on the caller's line or on
// the sysop's console.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "external/program_search.h"
#include "platform/processes.h"

namespace console { struct DoorConsole; }

namespace external {

constexpr uint16_t kResultNoTerminal = platform::kResultNotStarted + 5;  // no console to run it on

// Where the program's terminal is.
enum class ProgramPlace {
  kCallerLine,    // a pseudo-terminal relayed to the caller (the sysop's, in a local session)
  kCallerStream,  // a socket relayed to the caller: a protocol program, no terminal
  kSysopConsole,  // the sysop's console
};

// Runs a prepared program where it belongs and gives its result word; a
// caller lost meanwhile ends the door.
[[nodiscard]] uint16_t RunProgram(console::DoorConsole& door, platform::ProgramRun& run, ProgramPlace place);

// Searches a command line's program; a missing one is reported with
// ReportError.
[[nodiscard]] PreparedRun PrepareReported(console::DoorConsole& door, std::string_view commandLine);

// Runs a command line and gives the result word; a missing program is
// reported with ReportError. `environment` replaces the door's own when set;
// `directoryFd` (an open directory) is the program's working directory.
[[nodiscard]] uint16_t RunCommandLine(console::DoorConsole& door, std::string_view commandLine,
                        ProgramPlace place = ProgramPlace::kCallerLine,
                        const std::vector<std::string>* environment = nullptr, int directoryFd = -1);

}  // namespace external
