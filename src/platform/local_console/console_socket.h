#pragma once
#include <memory>
#include <string>

#include "platform/local_console.h"

namespace platform {

// socket:PATH: a Unix socket for a sysop client or a test (docs/console-socket.md).
// Why not, when it cannot be made.
MadeConsole MakeSocketConsole(const std::string& path);
// station:DIR: the same socket as DIR/node<N>.sock for the sysop's
// station, made when the node is known (LocalConsole::OpenForNode). DIR is
// made 0700 when missing.
MadeConsole MakeStationConsole(const std::string& directory);

}  // namespace platform
