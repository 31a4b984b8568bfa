#include "lib/tool_options.h"

#include <getopt.h>

#include <iostream>

namespace tools {

namespace {

enum : int { kVersion = 256 };

const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

std::string ToolVersionLine(std::string_view tool) {
  return std::string(tool) + " (kalvor) " KALVOR_VERSION;
}

int UsageError(std::string_view usage) {
  std::cerr << usage;
  return 2;
}

ToolArguments ReadToolArguments(std::string_view tool, std::string_view usage, int argc, char** argv) {
  ToolArguments result;
  opterr = 0;  // the messages below name the tool
  optind = 0;  // a fresh scan, also for a second call
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    if (c == 'h') {
      std::cout << usage;
      result.exitCode = 0;
      return result;
    }
    if (c == kVersion) {
      std::cout << ToolVersionLine(tool) << "\n";
      result.exitCode = 0;
      return result;
    }
    // A long option is the word just read; a short one is a letter of it.
    const std::string word = argv[optind - 1];
    const std::string named = word.starts_with("--") ? word : std::string("-") + static_cast<char>(optopt);
    std::cerr << tool << ": " << (c == ':' ? "option needs a value: " : "unknown option: ") << named << "\n";
    result.exitCode = UsageError(usage);
    return result;
  }
  result.words.assign(argv + optind, argv + argc);
  return result;
}

}  // namespace tools
