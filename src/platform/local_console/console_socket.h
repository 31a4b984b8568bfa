#pragma once
#include <memory>
#include <string>

#include "platform/local_console.h"

namespace platform {

// socket:PATH: a Unix socket for a sysop client or a test (docs/console-socket.md).
// Null when it cannot be made; when error is given, it says why there.
std::unique_ptr<LocalConsole> MakeSocketConsole(const std::string& path, std::string* error = nullptr);
// station:DIR: the same socket as DIR/node<N>.sock for the sysop's
// station, made when the node is known (LocalConsole::OpenForNode). DIR is
// made 0700 when missing.
std::unique_ptr<LocalConsole> MakeStationConsole(const std::string& directory, std::string* error = nullptr);

}  // namespace platform
