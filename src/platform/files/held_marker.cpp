#include "platform/held_marker.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

namespace {

// Whether fd is the file that path names now (not one deleted meanwhile).
bool StillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

HeldMarker::~HeldMarker() { Release(); }

HeldMarker::Claim HeldMarker::Take(const std::string& path) {
  Release();
  // A few rounds: the file may come and go between the looks.
  for (int round = 0; round < 8; ++round) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      struct stat info {};
      if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Claim::kHeld;  // not ours to take: it counts as there
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return errno == EWOULDBLOCK ? Claim::kHeld : Claim::kFailed;
      }
      if (StillNamed(fd, path)) {
        fd_ = fd;
        path_ = path;
        return Claim::kTakenOver;
      }
      close(fd);  // its owner deleted it as we came
      continue;
    }
    if (errno == ELOOP) return Claim::kHeld;
    if (errno != ENOENT) return Claim::kFailed;
    // Made under another name and locked first, then linked into place: the
    // marker is never there unheld.
    std::string temporary = ParentDirectory(path) + "/.marker.XXXXXX";
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Claim::kFailed;
    const bool linked = flock(fd, LOCK_EX | LOCK_NB) == 0 && link(temporary.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    unlink(temporary.c_str());
    if (linked) {
      fchmod(fd, 0644);
      fd_ = fd;
      path_ = path;
      return Claim::kMade;
    }
    close(fd);
    if (linkError != EEXIST) return Claim::kFailed;
  }
  return Claim::kHeld;
}

void HeldMarker::Release() {
  if (fd_ < 0) return;
  if (StillNamed(fd_, path_)) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace platform
