#pragma once
// The options every sysop tool takes, read with getopt_long: --help (-h) and
// --version, in the GNU form (on standard output, exit code 0). What is left
// of the command line, in order, is the tool's own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ToolArguments {
  std::vector<std::string> words;  // the arguments that are no options
  std::optional<int> exitCode;     // set when the run ends here: 0 after --help or --version, 2 after a bad option
};

// A bad option is reported on stderr with the usage.
[[nodiscard]] ToolArguments ReadToolArguments(std::string_view tool, std::string_view usage, int argc, char** argv);

// The first line of --version: "NAME (kalvor) VERSION".
[[nodiscard]] std::string ToolVersionLine(std::string_view tool);

// A command line the tool cannot take: the usage on stderr, and exit code 2.
[[nodiscard]] int UsageError(std::string_view usage);

}  // namespace tools
