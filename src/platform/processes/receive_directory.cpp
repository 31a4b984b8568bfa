/*
 * Gives a transfer a private directory inside the download directory, then moves what arrived up
 * into the downloads. Make opens both directories, and the moves and removals go through those two
 * descriptors, so renaming a path meanwhile does not redirect them. MoveIntoDownloads keeps the
 * entries whose names are free and deletes those it refuses; the destructor clears what is left
 * and removes the private directory.
 */
#include "platform/receive_directory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

namespace platform {

namespace {

// Deeper trees than this are left (a protocol program makes none).
constexpr int kMaxDepth = 64;
constexpr int kNameTries = 16;

// The entries of an open directory, without "." and "..".
std::vector<std::string> Entries(int directoryFd) {
  std::vector<std::string> names;
  // Opening "." anew gives the listing its own read position and a descriptor that closedir may
  // close, so the caller's stays usable. The names are collected before anyone removes entries.
  int own = openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return names;
  DIR* directory = fdopendir(own);
  if (!directory) {
    close(own);
    return names;
  }
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

// Removes an entry, and what a directory holds first; a link is removed,
// never followed.
void RemoveEntry(int directoryFd, const std::string& name, int depth = 0) {
  struct stat info {};
  if (fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    unlinkat(directoryFd, name.c_str(), 0);
    return;
  }
  // At depth 64 the directory is not opened, so the removal below fails if it holds anything, and
  // it stays with its parents.
  int inner = depth < kMaxDepth ? openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (inner >= 0) {
    for (const std::string& entry : Entries(inner)) RemoveEntry(inner, entry, depth + 1);
    close(inner);
  }
  unlinkat(directoryFd, name.c_str(), AT_REMOVEDIR);
}

// Moves an entry to another directory unless its name is taken there; 0 or
// the errno value.
int MoveWithoutReplacing(int fromFd, int toFd, const std::string& name) {
  if (renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  // A file system without that flag: a new link refuses a taken name too.
  if (error != EINVAL) return error;
  // For a moment the file has both names; the unlink then drops the private one. Directories
  // cannot be hard-linked, so here they come back as an error.
  if (linkat(fromFd, name.c_str(), toFd, name.c_str(), 0) != 0) return errno;
  unlinkat(fromFd, name.c_str(), 0);
  return 0;
}

std::string PrivateName() {
  uint32_t value = 0;
  // When random bytes are not ready at once, process number and clock serve instead. A value of
  // 1a2bh gives ".kvrecv-00001a2b"; a clash shows up in Make's mkdirat.
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value)
    value = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(time(nullptr));
  char name[32];
  snprintf(name, sizeof name, ".kvrecv-%08x", value);
  return name;
}

}  // namespace

core::Result<std::unique_ptr<ReceiveDirectory>> ReceiveDirectory::Make(const std::string& downloadPath) {
  std::string path = downloadPath;
  // A trailing slash would follow a link.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return core::Fail(strerror(errno));
  if (S_ISLNK(info.st_mode)) return core::Fail("a symbolic link, not the directory itself");
  // O_NOFOLLOW also refuses a link put there after the lstat.
  int downloadFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (downloadFd < 0) return core::Fail(strerror(errno));
  std::string error = "no free name for a receiving directory";
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string name = PrivateName();
    // Creating is itself the test for a free name: only EEXIST leads to another try.
    if (mkdirat(downloadFd, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      error = strerror(errno);
      break;
    }
    int privateFd = openat(downloadFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (privateFd < 0) {
      error = strerror(errno);
      unlinkat(downloadFd, name.c_str(), AT_REMOVEDIR);
      break;
    }
    std::string privatePath = (path == "/" ? "" : path) + "/" + name;
    // The object now owns both descriptors, and its destructor closes them.
    return std::unique_ptr<ReceiveDirectory>(new ReceiveDirectory(downloadFd, privateFd, name, privatePath));
  }
  close(downloadFd);
  return core::Fail(error);
}

ReceiveDirectory::~ReceiveDirectory() {
  // The contents must go first, since AT_REMOVEDIR takes only an empty directory.
  for (const std::string& entry : Entries(privateFd_)) RemoveEntry(privateFd_, entry);
  close(privateFd_);
  unlinkat(downloadFd_, name_.c_str(), AT_REMOVEDIR);
  close(downloadFd_);
}

ReceiveDirectory::Outcome ReceiveDirectory::MoveIntoDownloads() {
  Outcome outcome;
  for (const std::string& name : Entries(privateFd_)) {
    struct stat info {};
    if (fstatat(privateFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // -1 cannot be an errno value, so it marks links, pipes and other special entries.
    int error = S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? MoveWithoutReplacing(privateFd_, downloadFd_, name) : -1;
    if (error == 0) {
      outcome.kept.push_back(name);
      continue;
    }
    outcome.refused.push_back({name, error < 0 ? "not a file" : error == EEXIST ? "the name is taken" : strerror(error)});
    RemoveEntry(privateFd_, name);
  }
  return outcome;
}

}  // namespace platform
