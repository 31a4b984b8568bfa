#pragma once
// The host's options among the door's arguments: those beginning with "--",
// read with getopt_long (a value after "=" or as the next argument). The
// door's own switches (/N /M /Y /D /LANG) are left to the switch reader, in
// their order.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace platform {

struct HostOptions {
  std::string link;     // WHERE of --link; empty: the default line
  std::string console;  // tty, none, socket:PATH, station:DIR; empty: the default
  std::string speaker;  // vt, bell, none, log:FILE; empty: the default
  int screenColumns = 0;  // 0: the terminal's size
  int screenRows = 0;
  // --door32=PATH and --page-command=COMMAND, read by the session with the
  // switches.
  std::string door32;
  std::string pageCommand;
  unsigned stallSeconds = 120;  // --stall: a line that takes nothing this long is lost
  std::vector<std::pair<char, std::string>> drives;  // --drive=X:DIR, upper-case letter
  bool help = false;
  bool version = false;
  std::vector<std::string> switches;  // the arguments that are no options, in order
};

// The last of a repeated option wins, except --drive, which adds up. An
// error text at the first option that is wrong (unknown, ambiguous, without
// its value or with a bad one). A word of single-dash letters is no switch
// and no option, and is passed over.
core::Result<HostOptions> ParseHostOptions(const std::vector<std::string>& arguments);

// The options of the run, or the exit code of a run that ends at once:
// --help and --version (on stdout) 0, a usage error 2 (the error and the
// usage on stderr).
struct HostOptionsRead {
  HostOptions options;
  std::optional<int> exitCode;
};
[[nodiscard]] HostOptionsRead ReadHostOptions(const std::vector<std::string>& arguments);
// What --help prints.
std::string HostUsage();

}  // namespace platform
