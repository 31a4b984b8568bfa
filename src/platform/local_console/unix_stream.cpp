/*
 * Connects to a Unix socket path as a client and sends text over the connection. Failures in
 * ConnectUnixStream go through one lambda that fills error and, when given, failure; on success
 * the caller owns the descriptor and must close it. SendAll loops over partial sends and polls
 * when a non-blocking socket is full.
 */
#include "platform/local_console/unix_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int ConnectUnixStream(const std::string& path, bool nonBlocking, std::string& error, ConnectFailure* failure) {
  auto fail = [&](ConnectFailure why, const std::string& text) {
    if (failure) *failure = why;
    error = path + ": " + text;
    return -1;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Staying below the array's size leaves a zero byte from the cleared address to end the path.
  if (path.empty() || path.size() >= sizeof address.sun_path) return fail(ConnectFailure::kOther, "path empty or too long");
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return fail(ConnectFailure::kOther, std::strerror(errno));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    if (failure) *failure = ConnectFailure::kNone;
    return fd;
  }
  // Kept before close, which may change errno.
  const int why = errno;
  close(fd);
  const bool nobody = why == ECONNREFUSED || why == ENOENT;
  return fail(nobody ? ConnectFailure::kNobodyListens : ConnectFailure::kOther, std::strerror(why));
}

bool SendAll(int fd, std::string_view text) {
  constexpr int kFullWaits = 50;  // of 100 ms: a peer that takes nothing this long is gone
  for (int waits = 0; !text.empty();) {
    // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
    // program.
    ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (++waits > kFullWaits) return false;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace platform
