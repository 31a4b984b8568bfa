#pragma once
// TCP sockets for the listen: and tcp: links.
#include <string>

namespace platform {

// A listening socket on HOST:PORT (port "0": any free one); `address` gets
// the bound HOST:PORT. -1 and an error text on failure.
int ListenTcp(const std::string& host, const std::string& port, std::string& address,
              std::string& error);
// A connection to HOST:PORT, -1 and an error text on failure.
int ConnectTcp(const std::string& host, const std::string& port, std::string& error);
// Output is batched by the link already: no extra delay on the socket (a
// TCP one; other sockets have no such delay and refuse the option).
void SetNoDelay(int fd);

}  // namespace platform
