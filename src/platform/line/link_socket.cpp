/*
 * Turns host and port text into TCP sockets. Both the listening and the connecting path resolve
 * the name to a list of addresses and try them in order; the first that works wins, and the last
 * recorded failure gives the error text. A descriptor that fails is closed here, while a returned
 * one belongs to the caller.
 */
#include "platform/line/link_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    // The pointer stays null when resolving failed, and freeaddrinfo must not be given null.
    if (first) freeaddrinfo(first);
  }
};

core::Result<void> Resolve(const std::string& host, const std::string& port, bool passive, AddressList& list) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a fixed socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list.first);
  if (rc != 0) return core::Fail("cannot resolve " + host + ":" + port + ": " + gai_strerror(rc));
  return {};
}

std::string ShowAddress(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    // The brackets keep the address's own colons apart from the one before the port, as in
    // [::1]:2323.
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(v6.sin6_port));
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
  inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(v4.sin_port));
}

}  // namespace

core::Result<TcpListener> ListenTcp(const std::string& host, const std::string& port) {
  AddressList list;
  if (core::Result<void> resolved = Resolve(host, port, true, list); !resolved) return core::Fail(resolved.error());
  std::string error = "cannot listen on " + host + ":" + port;
  for (addrinfo* a = list.first; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    // Lets a new listener bind while connections of an earlier one on the same port are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 1) == 0) {
      // With port "0" the system picks the port at bind, so the address to show has to be read
      // back from the socket.
      sockaddr_storage bound{};
      socklen_t size = sizeof bound;
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
      return TcpListener{fd, ShowAddress(bound)};
    }
    // The text is built before close(), which may overwrite errno.
    error = "cannot listen on " + host + ":" + port + ": " + std::strerror(errno);
    close(fd);
  }
  return core::Fail(error);
}

core::Result<int> ConnectTcp(const std::string& host, const std::string& port) {
  AddressList list;
  if (core::Result<void> resolved = Resolve(host, port, false, list); !resolved) return core::Fail(resolved.error());
  std::string error = "cannot connect to " + host + ":" + port;
  for (addrinfo* a = list.first; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // The socket is blocking, so this waits until the connection stands or fails before the next
    // address is tried.
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    error = "cannot connect to " + host + ":" + port + ": " + std::strerror(errno);
    close(fd);
  }
  return core::Fail(error);
}

void SetNoDelay(int fd) {
  int yes = 1;
  // The result is ignored, so a socket that refuses the option goes on working as before.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

}  // namespace platform
