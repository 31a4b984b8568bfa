// kvconsole PATH: the sysop's console for a door run with --console=socket:PATH.
#include <cstdio>
#include <string>

#include "lib/tool_options.h"
#include "platform/local_console/console_client.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kvconsole PATH\n"
    "       kvconsole --help | --version\n"
    "Shows the screen of the door listening on the console socket PATH and\n"
    "sends the keys typed here. Ctrl-] leaves; the door goes on.\n";

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolArguments read = tools::ReadToolArguments("kvconsole", kUsage, argc, argv);
  // The test is for a code being present, not for its value, so an exit code of 0 ends the run
  // here too.
  if (read.exitCode) return *read.exitCode;
  // Exactly one word is accepted, the socket path; none or two give the usage error.
  if (read.words.size() != 1) return tools::UsageError(kUsage);
  std::string error;
  // On false the reason is taken from error and the exit status is 1.
  if (!platform::RunConsoleClient(read.words[0], error)) {
    std::fprintf(stderr, "kvconsole: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
