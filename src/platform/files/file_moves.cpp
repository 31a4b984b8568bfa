/*
 * Wraps single POSIX calls so that each outcome comes back as a MoveResult holding the errno
 * value, 0 for success. WriteNewFile chains open, write, fsync and close, and keeps the first
 * error it meets. DirectoryNames stands apart: it gives a plain list, which is empty when the
 * directory cannot be opened.
 */
#include "platform/file_moves.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
MoveResult Result(bool done) { return {done ? 0 : errno}; }

}  // namespace

bool MoveResult::nameTaken() const { return error == EEXIST; }

std::string MoveResult::Text() const { return done() ? "done" : std::strerror(error); }

MoveResult WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
  if (fd < 0) return Result(false);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno; ENOSPC stands in, so the loop ends with an error
    // instead of spinning.
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // The file is this call's own, since O_EXCL refused an existing one.
  if (error != 0) unlink(path.c_str());
  return {error};
}

MoveResult LinkFile(const std::string& from, const std::string& to) { return Result(link(from.c_str(), to.c_str()) == 0); }

MoveResult MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0775) == 0 || errno == EEXIST) return {};
  return Result(false);
}

MoveResult RemoveFile(const std::string& path) { return Result(unlink(path.c_str()) == 0); }

std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = opendir(path.c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

}  // namespace platform
