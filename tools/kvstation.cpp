// kvstation DIR...: the sysop's station for the doors run with
// --console=station:DIR: every node at a glance, a page rings here.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "lib/station_terminal.h"
#include "platform/speaker_choice.h"

namespace {

constexpr char kUsage[] =
    "Usage: kvstation [OPTION]... DIR...\n"
    "Shows every node whose door runs with --console=station:DIR, rings when a\n"
    "caller pages, and attaches to a node as kvconsole does.\n"
    "\n"
    "  --speaker=vt|bell|alsa[:DEVICE]|wav:FILE|log:FILE|none\n"
    "                        how a page rings here (default bell: the terminal bell)\n"
    "  --page-command=COMMAND\n"
    "                        run when a page begins to ring, as the door's option\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "Keys: Enter answers the first ringing page (or shows the chosen node), Esc\n"
    "refuses it, S silences it, A shows the chosen node, arrows choose, Q quits;\n"
    "Ctrl-] leaves a node shown and goes back to the list.\n";

enum Option { kSpeaker = 1, kPageCommand, kHelp, kVersion };

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {{"speaker", required_argument, nullptr, kSpeaker},
                                    {"page-command", required_argument, nullptr, kPageCommand},
                                    {"help", no_argument, nullptr, kHelp},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  StationOptions options;
  for (int c; (c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kSpeaker:
        if (!IsSpeakerName(optarg)) {
          std::fprintf(stderr, "kvstation: unknown speaker %s\n%s", optarg, kUsage);
          return 2;
        }
        options.speaker = optarg;
        break;
      case kPageCommand:
        options.pageCommand = optarg;
        break;
      case kHelp:
        std::fputs(kUsage, stdout);
        return 0;
      case kVersion:
        std::puts("kvstation v1.00e");
        return 0;
      default:
        std::fputs(kUsage, stderr);
        return 2;
    }
  }
  for (int i = optind; i < argc; ++i) options.directories.emplace_back(argv[i]);
  if (options.directories.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  if (!RunStationTerminal(options, error)) {
    std::fprintf(stderr, "kvstation: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
