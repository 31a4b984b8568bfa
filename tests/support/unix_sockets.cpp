/*
 * Makes and probes Unix stream sockets by path, closing each descriptor before returning.
 */
#include "support/unix_sockets.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // One byte less than the array, so a zero byte still ends the longest path.
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  return a;
}
}  // namespace

bool LeaveStaleSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un a = AddressOf(path);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  // Closing does not remove the file that bind made.
  close(fd);
  return bound;
}

bool SomethingListens(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un a = AddressOf(path);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}
