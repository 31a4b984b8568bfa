// kvstation DIR...: the sysop's station for the doors run with
// --console=station:DIR: every node at a glance, a page rings here.
#include <getopt.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "lib/station_terminal.h"
#include "lib/station_web_nodes.h"
#include "lib/station_web_server.h"
#include "lib/tool_options.h"
#include "platform/files.h"
#include "platform/speaker/speaker_choice.h"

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
    "                        (with --web, KALVOR_STATION_URL is the page's link)\n"
    "  --web=ADDRESS:PORT    serve the station's page for a browser there, a\n"
    "                        loopback address unless --web-any-address is given;\n"
    "                        the link with its token is shown once at the start\n"
    "  --web-token-file=FILE the page's token from the file's first line\n"
    "  --web-url=URL         the page's address in the link (a TLS proxy's)\n"
    "  --web-log=FILE        log refused requests there (default: standard error)\n"
    "  --web-any-address     allow --web beyond loopback (put TLS in front)\n"
    "  --web-shell           allow the sysop's shell (Alt-J) from the page\n"
    "Keys: Enter answers the first ringing page (or shows the chosen node), Esc\n"
    "refuses it, S silences it, A shows the chosen node, arrows choose, Q quits;\n"
    "Ctrl-] leaves a node shown for the list.\n";

// Starting at 256 keeps these codes clear of the characters getopt_long returns itself, such as
// 'h', ':' and '?'.
enum : int { kSpeaker = 256, kPageCommand, kVersion, kWebOption };

// The web options share one code and are told apart by their name, so a new one needs a row here
// and support in SetWebOption, but no new case. The row of zeros ends the table for getopt_long
// and must stay last.
const option kOptions[] = {
    {"speaker", required_argument, nullptr, kSpeaker},
    {"page-command", required_argument, nullptr, kPageCommand},
    {"web", required_argument, nullptr, kWebOption},
    {"web-token-file", required_argument, nullptr, kWebOption},
    {"web-url", required_argument, nullptr, kWebOption},
    {"web-log", required_argument, nullptr, kWebOption},
    {"web-any-address", no_argument, nullptr, kWebOption},
    {"web-shell", no_argument, nullptr, kWebOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The options into `options`; an exit code when the run ends here.
std::optional<int> ReadOptions(int argc, char** argv, tools::StationOptions& options, tools::WebOptions& web) {
  opterr = 0;  // the messages below name the tool
  std::string error;
  int index = 0;
  // The colon that opens ":h" makes getopt_long return ':' for a missing value instead of '?',
  // which lets the default case tell the two errors apart.
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, &index)) != -1;) {
    switch (c) {
      case 'h':
        std::cout << kUsage;
        // Returning 0 is not the same as returning nullopt: the optional holds a value, so the
        // caller ends the run successfully.
        return 0;
      case kVersion:
        std::cout << tools::ToolVersionLine("kvstation") << "\n";
        return 0;
      case kSpeaker:
        // The name is checked while the options are read, so a mistyped speaker fails at the start
        // and not when the first page rings.
        if (!platform::IsSpeakerName(optarg)) {
          std::cerr << "kvstation: unknown speaker: " << optarg << "\n";
          return tools::UsageError(kUsage);
        }
        options.speaker = optarg;
        break;
      case kPageCommand:
        options.pageCommand = optarg;
        break;
      case kWebOption:
        // The index getopt_long stored leads back to the option's name. For options without a
        // value optarg is null, and a null pointer must not become a string, hence the empty one.
        if (!SetWebOption(kOptions[index].name, optarg ? optarg : "", web, error)) {
          std::cerr << "kvstation: " << error << "\n";
          return tools::UsageError(kUsage);
        }
        break;
      default:
        std::cerr << "kvstation: " << (c == ':' ? "option needs a value: " : "unknown option: ")
                  << argv[optind - 1] << "\n";
        return tools::UsageError(kUsage);
    }
  }
  // What getopt_long left over are the directories. GNU getopt normally moves such words behind
  // the options, so they may also stand between them on the command line.
  options.directories.assign(argv + optind, argv + argc);
  if (options.directories.empty()) return tools::UsageError(kUsage);
  // Checked only after the loop, because options may come in any order and one may bear on
  // another, as --web-any-address does on --web.
  if (!CheckWebOptions(web, error)) {
    std::cerr << "kvstation: " << error << "\n";
    return tools::UsageError(kUsage);
  }
  return std::nullopt;
}

// A line of the web server's log, with the time, into the --web-log file or
// on stderr.
tools::WebLog WebLogTo(std::string file) {
  // The lambda owns its copy of the file name, so the log can outlive the options it came from.
  return [file = std::move(file)](const std::string& line) {
    // Starts empty so that a failing localtime_r still leaves a usable string: the line is then
    // logged without a time. The format's closing space separates the time from the message.
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    const std::string text = stamp + line + "\n";
    // Stderr serves both when no file was named and when appending fails, so a line that cannot be
    // written to the file still shows up.
    if (file.empty() || !platform::Files().AppendBytes(file, text)) std::cerr << "kvstation: " << text << std::flush;
  };
}

// The page for a browser with --web: its server, and the station's list
// handed to it after every look at the nodes. Null and the reason when it
// cannot start.
std::unique_ptr<tools::StationWebServer> StartWeb(const tools::WebOptions& web, tools::StationOptions& options, std::string& error) {
  // A new token is made for each start, and one read from --web-token-file replaces it. If that
  // file cannot be read the start fails; it does not fall back to the new token.
  std::string token = tools::NewWebToken();
  if (!web.tokenFile.empty()) {
    std::optional<std::string> read = tools::ReadWebToken(web.tokenFile, error);
    if (!read) return nullptr;
    token = *read;
  }
  std::unique_ptr<tools::StationWebServer> server = tools::StationWebServer::Start(web, token, WebLogTo(web.logFile), error);
  if (!server) return nullptr;
  // The link is built after the start because it takes the port from the running server.
  options.stationUrl = PageLink(web, server->Port(), token);
  // Shown once, before the station's screen takes the terminal.
  std::cerr << "kvstation: the station's web page: " << options.stationUrl << std::endl;
  // The callback holds a plain pointer and does not own the server. Whoever receives the returned
  // unique_ptr must keep it for as long as the station may call served.
  options.served = [web = server.get()](const tools::Station& station, tools::StationClock::time_point now) {
    web->SetNodes(WebNodesOf(station, now));
  };
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  tools::StationOptions options;
  tools::WebOptions web;
  // Tests whether a code is present, so the 0 of --help ends the run as well.
  if (std::optional<int> exitCode = ReadOptions(argc, argv, options, web)) return *exitCode;
  std::string error;
  std::unique_ptr<tools::StationWebServer> server;
  // Without --web nothing is started and the pointer stays null. The server belongs to main, which
  // keeps it alive through the whole of RunStationTerminal, where the callback set by StartWeb may
  // use it.
  if (web.enabled && !(server = StartWeb(web, options, error))) {
    std::fprintf(stderr, "kvstation: %s\n", error.c_str());
    return 1;
  }
  // Runs after StartWeb, which has by then put the link and the callback into options.
  if (!RunStationTerminal(options, error)) {
    std::fprintf(stderr, "kvstation: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
