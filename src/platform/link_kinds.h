#pragma once
// The back ends behind MakeLink, one per file. None touches its line before
// Open().
#include <functional>
#include <memory>
#include <string>

#include "platform/link.h"

std::unique_ptr<Link> MakeStdioLink(bool telnet);
std::unique_ptr<Link> MakeFdNumberLink(int fd, bool telnet);
// Accepts one caller on HOST:PORT; port 0 takes any free port. After binding
// it writes "kalvor: listening on HOST:PORT" to stderr.
std::unique_ptr<Link> MakeListenLink(const std::string& host, const std::string& port, bool telnet);
std::unique_ptr<Link> MakeTcpLink(const std::string& host, const std::string& port, bool telnet);
// The device is asked for at Open(), so a default port can follow the drop
// file read after the link was made.
std::unique_ptr<Link> MakeSerialLink(std::function<std::string()> device, bool telnet);
