/*
 * Lists the sockets in a directory and tells through inotify that watched directories changed.
 * DirectoryWatch owns one non-blocking descriptor: Watch adds directories to it, a caller can poll
 * it, and TakeChanges empties it. The events themselves are thrown away, so a caller that needs to
 * know what changed has to list again.
 */
#include "platform/files/directory_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::vector<SocketEntry> SocketsIn(const std::string& directory) {
  std::vector<SocketEntry> found;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    // Some file systems give no type in the entry; those names go on to fstatat, which decides.
    if (entry->d_type != DT_SOCK && entry->d_type != DT_UNKNOWN) continue;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(info.st_mode)) continue;
    found.push_back({entry->d_name, info.st_ino});
  }
  closedir(dir);
  return found;
}

DirectoryWatch::DirectoryWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

DirectoryWatch::~DirectoryWatch() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryWatch::Watch(const std::string& directory) {
  if (fd_ < 0) return false;
  const uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
  return inotify_add_watch(fd_, directory.c_str(), events) >= 0;
}

bool DirectoryWatch::TakeChanges() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // With nothing queued the read fails with EAGAIN, which is the usual way out.
    if (n <= 0) return changed;
    changed = true;
  }
}

}  // namespace platform
