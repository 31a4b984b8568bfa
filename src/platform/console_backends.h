#pragma once
#include <memory>
#include <string>

#include "platform/local_console.h"

// tty: the controlling terminal (raw mode, alternate screen, restored at exit).
std::unique_ptr<LocalConsole> MakeTtyConsole(int inputFd, int outputFd);
// socket:PATH: a Unix socket for a sysop client or a test (protocol in README).
std::unique_ptr<LocalConsole> MakeSocketConsole(const std::string& path);
std::unique_ptr<LocalConsole> MakeNoConsole();
// The terminal's size, when fd is a terminal.
bool TerminalSize(int fd, int& columns, int& rows);
