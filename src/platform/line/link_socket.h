#pragma once
// TCP sockets for the listen: and tcp: links.
#include <string>

#include "core/result.h"

namespace platform {

struct TcpListener {
  int fd = -1;
  std::string address;  // the bound HOST:PORT
};

// A listening socket on HOST:PORT (port "0": any free one), or why not.
core::Result<TcpListener> ListenTcp(const std::string& host, const std::string& port);
// A connected socket to HOST:PORT, or why not.
core::Result<int> ConnectTcp(const std::string& host, const std::string& port);
// Output is batched by the link already: no extra delay on the socket (a
// TCP one; other sockets have no such delay and refuse the option).
void SetNoDelay(int fd);

}  // namespace platform
