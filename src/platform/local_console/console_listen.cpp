/*
 * Makes and removes the Unix stream socket file of a console. ListenAt clears a leftover socket
 * away, binds, and records the new file's device and inode; CloseListening compares those before
 * it unlinks, so the ListeningSocket has to be kept in between. StationSocketMode derives a socket
 * mode from a directory's group rights.
 */
#include "platform/local_console/console_listen.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr int kBacklog = 16;

bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // One byte stays free so that the zeroed address still ends in NUL: with Linux's 108-byte
  // sun_path the longest path is 107 bytes.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// A door listens there: a connection is taken (and dropped at once).
bool SomeoneListens(const sockaddr_un& address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // EAGAIN means the listener's queue is full, so it counts as alive; a refused connection marks a
  // leftover file.
  const bool listens = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  close(fd);
  return listens;
}

}  // namespace

core::Result<ListeningSocket> ListenAt(const std::string& path, mode_t mode) {
  sockaddr_un address;
  if (!AddressOf(path, address)) {
    return core::Fail("path empty or too long");
  }
  struct stat found;
  // lstat judges a symbolic link itself, so a link to a socket is refused and not followed.
  if (lstat(path.c_str(), &found) == 0) {
    if (!S_ISSOCK(found.st_mode)) {
      return core::Fail("exists and is not a socket");
    }
    if (SomeoneListens(address)) {
      return core::Fail("in use by another door on the same node");
    }
    unlink(path.c_str());
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return core::Fail(std::strerror(errno));
  }
  // Made with no rights for others from the start; the mode is set after.
  const mode_t mask = umask(077);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(mask);
  struct stat made;
  if (bound != 0 || chmod(path.c_str(), mode) != 0 || listen(fd, kBacklog) != 0 ||
      lstat(path.c_str(), &made) != 0) {
    // Another door that bound the name first keeps it.
    const std::string why = errno == EADDRINUSE ? "in use by another door on the same node" : std::strerror(errno);
    close(fd);
    return core::Fail(why);
  }
  return ListeningSocket{fd, made.st_dev, made.st_ino, path};
}

void CloseListening(ListeningSocket& socket) {
  if (socket.fd < 0) return;
  close(socket.fd);
  // Makes a second call return at once instead of closing a descriptor number reused since.
  socket.fd = -1;
  struct stat now;
  if (lstat(socket.path.c_str(), &now) == 0 && now.st_dev == socket.device && now.st_ino == socket.inode)
    unlink(socket.path.c_str());
}

core::Result<mode_t> StationSocketMode(const std::string& directory) {
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return core::Fail(std::strerror(errno));
  struct stat found;
  if (stat(directory.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) return core::Fail("not a directory");
  // All three group bits are needed: a 0770 directory gives 0660, 0750 gives 0600.
  return mode_t{(found.st_mode & S_IRWXG) == S_IRWXG ? mode_t{0660} : mode_t{0600}};
}

}  // namespace platform
