#pragma once
// Reading and writing the files of the sysop tools, with messages on stderr,
// and the command line every tool shares: --help, or a command that turns
// one file (or nothing) into the bytes of another.
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/tool_options.h"
#include "platform/files.h"

namespace tools {

inline std::optional<std::string> ReadToolInput(std::string_view tool, const std::string& path) {
  platform::FileResult<std::string> file = platform::Files().ReadFileBytes(path);
  if (!file) {
    std::cerr << tool << ": cannot read " << path << "\n";
    return std::nullopt;
  }
  return std::move(*file);
}

// Writes the whole output through a temporary file, or to stdout when no
// path is given; false (after a message) when it could not be written.
inline bool WriteToolOutput(std::string_view tool, const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    std::cout << bytes;
    return static_cast<bool>(std::cout.flush());
  }
  if (platform::Files().ReplaceFile(path, bytes)) return true;
  std::cerr << tool << ": cannot write " << path << "\n";
  return false;
}

// One command: NAME [IN] OUT, where OUT may be left out (standard output)
// unless outputRequired. The conversion gets the input's path and bytes (both
// empty without an input) and gives the output, or nothing after its own
// message on stderr.
struct ToolCommand {
  std::string_view name;
  bool readsInput;
  bool outputRequired;
  std::function<std::optional<std::string>(const std::string& path, const std::string& bytes)> convert;
};

// 0 done (or --help, --version), 1 a file could not be read, converted or
// written, 2 a command line that matches no command (the usage goes to stderr).
inline int RunTool(std::string_view tool, std::string_view usage, std::span<const ToolCommand> commands,
                   int argc, char** argv) {
  const ToolArguments read = ReadToolArguments(tool, usage, argc, argv);
  if (read.exitCode) return *read.exitCode;
  const std::vector<std::string>& args = read.words;
  for (const ToolCommand& command : commands) {
    if (args.empty() || args[0] != command.name) continue;
    const std::size_t paths = args.size() - 1, inputs = command.readsInput ? 1 : 0;
    if (paths != inputs + 1 && (command.outputRequired || paths != inputs)) break;
    const std::string in = inputs ? args[1] : "", out = paths > inputs ? args.back() : "";
    std::optional<std::string> bytes = inputs ? ReadToolInput(tool, in) : std::string();
    if (bytes) bytes = command.convert(in, *bytes);
    if (!bytes) return 1;
    return WriteToolOutput(tool, out, *bytes) ? 0 : 1;
  }
  return UsageError(usage);
}

}  // namespace tools
