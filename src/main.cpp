#include <string>
#include <vector>

#include "platform/startup.h"
#include "session/driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!StartHost(argc > 0 ? argv[0] : "kalvor", arguments)) return 0;
  return RunSession(ProgramPath(argc > 0 ? argv[0] : "kalvor"), arguments);
}
