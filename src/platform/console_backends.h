#pragma once
#include <memory>
#include <string>

#include "platform/local_console.h"

// The back ends of --console. A factory that fails returns null and, when
// error is given, says why there.

// tty: the controlling terminal (raw mode, alternate screen, restored at exit).
std::unique_ptr<LocalConsole> MakeTtyConsole(int inputFd, int outputFd, std::string* error = nullptr);
// socket:PATH: a Unix socket for a sysop client or a test (docs/console-socket.md).
std::unique_ptr<LocalConsole> MakeSocketConsole(const std::string& path, std::string* error = nullptr);
// none: shows nothing and never has a key.
std::unique_ptr<LocalConsole> MakeNoConsole();
// The terminal's size, when fd is a terminal.
bool TerminalSize(int fd, int& columns, int& rows);
