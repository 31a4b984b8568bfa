// kvstation DIR...: the sysop's station for the doors run with
// --console=station:DIR: every node at a glance, a page rings here.
#include <getopt.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "lib/station_terminal.h"
#include "lib/tool_options.h"
#include "platform/speaker_choice.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kvstation [OPTION]... DIR...\n"
    "       kvstation --help | --version\n"
    "Shows every node whose door runs with --console=station:DIR, rings when a\n"
    "caller pages, and shows a node as kvconsole does.\n"
    "  --speaker=vt|bell|alsa[:DEVICE]|wav:FILE|log:FILE|none\n"
    "                        how a page rings here (default bell: the terminal bell)\n"
    "  --page-command=COMMAND\n"
    "                        run when a page begins to ring, as the door's option\n"
    "Keys: Enter answers the first ringing page (or shows the chosen node), Esc\n"
    "refuses it, S silences it, A shows the chosen node, arrows choose, Q quits;\n"
    "Ctrl-] leaves a node shown for the list.\n";

enum : int { kSpeaker = 256, kPageCommand, kVersion };

const option kOptions[] = {
    {"speaker", required_argument, nullptr, kSpeaker},
    {"page-command", required_argument, nullptr, kPageCommand},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The options into `options`; an exit code when the run ends here.
std::optional<int> ReadOptions(int argc, char** argv, StationOptions& options) {
  opterr = 0;  // the messages below name the tool
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        std::cout << kUsage;
        return 0;
      case kVersion:
        std::cout << ToolVersionLine("kvstation") << "\n";
        return 0;
      case kSpeaker:
        if (!IsSpeakerName(optarg)) {
          std::cerr << "kvstation: unknown speaker: " << optarg << "\n";
          return UsageError(kUsage);
        }
        options.speaker = optarg;
        break;
      case kPageCommand:
        options.pageCommand = optarg;
        break;
      default:
        std::cerr << "kvstation: " << (c == ':' ? "option needs a value: " : "unknown option: ")
                  << argv[optind - 1] << "\n";
        return UsageError(kUsage);
    }
  }
  options.directories.assign(argv + optind, argv + argc);
  if (options.directories.empty()) return UsageError(kUsage);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  StationOptions options;
  if (std::optional<int> exitCode = ReadOptions(argc, argv, options)) return *exitCode;
  std::string error;
  if (!RunStationTerminal(options, error)) {
    std::fprintf(stderr, "kvstation: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
