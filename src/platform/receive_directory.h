#pragma once
// Where a protocol program receives a caller's upload: a fresh private
// directory (mode 0700) inside the download directory, opened by descriptor,
// which no link planted in the download directory can lead out of. What the
// program leaves there is moved into the download directory afterwards,
// entry by entry, without following a link and without replacing anything
// that is there. The download directory itself must be a directory, not a
// link to one.
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace platform {

class ReceiveDirectory {
 public:
  // The reason instead when the download directory (a host path) is
  // missing, no directory, a link or not writable.
  static core::Result<std::unique_ptr<ReceiveDirectory>> Make(const std::string& downloadPath);
  ~ReceiveDirectory();  // removes whatever is left, and the directory
  ReceiveDirectory(const ReceiveDirectory&) = delete;
  ReceiveDirectory& operator=(const ReceiveDirectory&) = delete;

  int Fd() const { return privateFd_; }         // the program's working directory
  const std::string& Path() const { return path_; }

  struct Refused {
    std::string name;
    std::string reason;
  };
  struct Outcome {
    std::vector<std::string> kept;  // moved into the download directory
    std::vector<Refused> refused;   // removed
  };
  // Moves the files and directories the program left; the rest is removed.
  [[nodiscard]] Outcome MoveIntoDownloads();

 private:
  ReceiveDirectory(int downloadFd, int privateFd, std::string name, std::string path)
      : downloadFd_(downloadFd), privateFd_(privateFd), name_(std::move(name)), path_(std::move(path)) {}

  int downloadFd_;
  int privateFd_;
  std::string name_;  // in the download directory
  std::string path_;
};

}  // namespace platform
