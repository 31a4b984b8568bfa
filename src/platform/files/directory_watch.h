#pragma once
// What a directory holds and when it changes, for the station's look for
// node sockets.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct SocketEntry {
  std::string name;
  ino_t inode = 0;
};

// The sockets in the directory (not what links point at), in no order;
// none when it cannot be read.
[[nodiscard]] std::vector<SocketEntry> SocketsIn(const std::string& directory);

// Wakes when an entry of a watched directory is made, removed or renamed.
class DirectoryWatch {
 public:
  DirectoryWatch();
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // False when it cannot be watched (missing, or no inotify).
  [[nodiscard]] bool Watch(const std::string& directory);
  // Readable when a change came; -1 without inotify.
  int Fd() const { return fd_; }
  // Drains what came; true when anything did. A watched directory that
  // went away is forgotten (Watch it again once it is back).
  [[nodiscard]] bool TakeChanges();

 private:
  int fd_;
};

}  // namespace platform
