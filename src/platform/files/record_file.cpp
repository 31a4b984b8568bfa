/*
 * Holds one descriptor and reads or writes records at given offsets. pread and pwrite carry the
 * offset with them, so calls do not depend on a shared file position. Open comes first, and
 * opening again closes the earlier file.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace platform {

RecordFile::~RecordFile() { Close(); }

FileResult<> RecordFile::Open(const std::string& path, bool create) {
  Close();
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0664);
  if (fd_ < 0) return core::Fail(FileErrorFromErrno(errno));
  return {};
}

void RecordFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// Waits until the lock is free. It is advisory, so it keeps out only programs that lock the same
// byte, and closing the file gives it up.
bool RecordFile::LockFirstByte() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  while (fcntl(fd_, F_SETLKW, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

uint64_t RecordFile::Size() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool RecordFile::ReadAt(uint64_t offset, std::size_t count, std::string& out) const {
  out.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd_, out.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // The range runs past the end of the file, or the read failed; out keeps its full length, with
    // zeros where nothing arrived.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecordFile::WriteAt(uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecordFile::Sync() { return fsync(fd_) == 0; }

bool RecordFile::Truncate(uint64_t size) { return ftruncate(fd_, static_cast<off_t>(size)) == 0; }

}  // namespace platform
