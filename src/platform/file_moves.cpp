/*
 * Thin wrappers over POSIX calls that give back a DOS error code: kDosOk when the call worked,
 * otherwise what DosErrorFromErrno makes of errno. RemoveFile is the exception and reports
 * nothing. WriteNewFile is the only one with several steps, and it takes its own file away again
 * when a step fails.
 */
#include "platform/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

int WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
  if (fd < 0) return DosErrorFromErrno(errno);
  std::size_t done = 0;
  int error = kDosOk;
  while (done < bytes.size() && error == kDosOk) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? DosErrorFromErrno(errno) : kDosAccessDenied;
    else done += static_cast<std::size_t>(n);
  }
  if (error == kDosOk && fsync(fd) != 0) error = DosErrorFromErrno(errno);
  if (close(fd) != 0 && error == kDosOk) error = kDosAccessDenied;
  // O_EXCL made sure this call created the file, so the unlink cannot hit one that was there
  // before.
  if (error != kDosOk) unlink(path.c_str());
  return error;
}

int LinkFile(const std::string& from, const std::string& to) {
  return link(from.c_str(), to.c_str()) == 0 ? kDosOk : DosErrorFromErrno(errno);
}

int RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? kDosOk : DosErrorFromErrno(errno);
}

int MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0775) == 0 || errno == EEXIST) return kDosOk;
  return DosErrorFromErrno(errno);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }
