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

struct DoorConsole;

constexpr uint16_t kResultNotFound = 0x0100;     // nothing was run
constexpr uint16_t kResultNoProcessor = 0x0207;  // a batch file and no command processor
constexpr uint16_t kResultNoTerminal = kResultNotStarted + 5;  // no console to run it on

// Where the program's terminal is.
enum class ProgramPlace {
  kCallerLine,    // a pseudo-terminal relayed to the caller (the sysop's, in a local session)
  kSysopConsole,  // the sysop's console
};

struct CommandProcessor {
  std::string path;                  // empty: none available
  std::vector<std::string> leading;  // its own parameters from COMSPEC
};

// The command processor: COMSPEC, else SHELL, else /bin/sh; a COMSPEC that
// holds a switch gives the switch as its leading parameters.
CommandProcessor FindCommandProcessor(const Processes& processes);
// The command line that runs the command processor itself.
std::string CommandProcessorLine(const Processes& processes);

// The parameter text as arguments: split at blanks, double quotes keep a
// word together; nothing else is interpreted.
std::vector<std::string> SplitParameters(std::string_view text);

struct PreparedRun {
  std::optional<ProgramRun> run;  // what to start, or nothing and:
  uint16_t result = 0;            // the result word when there is nothing to start
  std::string missing;            // the name reported " not found!"
};
// Searches the program and builds the run with the door's environment.
PreparedRun PrepareCommandLine(std::string_view commandLine, const Processes& processes);

// Runs a prepared program where it belongs and gives its result word; a
// caller lost meanwhile ends the door.
[[nodiscard]] uint16_t RunProgram(DoorConsole& door, ProgramRun& run, ProgramPlace place);

// Runs a command line and gives the result word; a missing program is
// reported with ReportError. `environment` replaces the door's own when set.
[[nodiscard]] uint16_t RunCommandLine(DoorConsole& door, std::string_view commandLine,
                        ProgramPlace place = ProgramPlace::kCallerLine,
                        const std::vector<std::string>* environment = nullptr);
