// kvconsole PATH: the sysop's console for a door run with --console=socket:PATH.
#include <cstdio>
#include <string>

#include "platform/console_client.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: kvconsole PATH\n"
                 "Shows the screen of the door listening on the console socket PATH and\n"
                 "sends the keys typed here. Ctrl-] leaves; the door goes on.\n");
    return argc == 2 ? 0 : 2;
  }
  std::string error;
  if (!RunConsoleClient(argv[1], error)) {
    std::fprintf(stderr, "kvconsole: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
