#pragma once
// Turns a command line into a program run: the name before the first blank,
// searched as a DOS door would (.EXE, .COM, then a plain executable, then a
// batch file through the command processor), the rest split into arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace platform { class Files; }

namespace external {

constexpr uint16_t kResultNotFound = 0x0100;     // nothing was run
constexpr uint16_t kResultNoProcessor = 0x0207;  // a batch file and no command processor

struct CommandProcessor {
  std::string path;                  // empty: none available
  std::vector<std::string> leading;  // its own parameters from COMSPEC
};

// The command processor: COMSPEC, else SHELL, else /bin/sh; a COMSPEC that
// holds a switch gives the switch as its leading parameters.
CommandProcessor FindCommandProcessor(const platform::Files& files, const platform::Processes& processes);
// The command line that runs the command processor itself.
std::string CommandProcessorLine(const platform::Processes& processes);

// The parameter text as arguments: split at blanks, double quotes keep a
// word together; nothing else is interpreted.
std::vector<std::string> SplitParameters(std::string_view text);

struct PreparedRun {
  std::optional<platform::ProgramRun> run;  // what to start, or nothing and:
  uint16_t result = 0;                      // the result word when there is nothing to start
  std::string missing;                      // the name reported " not found!"
};
// Searches the program and builds the run with the door's environment.
PreparedRun PrepareCommandLine(const platform::Files& files, std::string_view commandLine, const platform::Processes& processes);

}  // namespace external
