/*
 * Turns DOS paths into host paths and does the file work on them. HostPath rewrites the spelling
 * by the drive map, FindExisting looks on the disk for that name in any letter case, and
 * ResolvePath falls back to a spelling for a new file; the methods that touch the disk start from
 * one of the last two. FileReader holds one descriptor and a buffer that Read, ReadLine and AtEnd
 * share, so bytes read ahead for lines are not lost to a later Read.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace platform {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// What a new file gets: rw for everyone, less the umask (which can only be
// read by setting it).
mode_t NewFileMode() {
  const mode_t mask = ::umask(077);
  ::umask(mask);
  // With a umask of 022 this gives 0644.
  return 0666 & ~mask;
}

std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ParentDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FileError FileErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return FileError::kNotFound;
    case ENOTDIR: return FileError::kPathNotFound;
    case EEXIST: return FileError::kExists;
    default: return FileError::kAccessDenied;  // EACCES, EPERM, EROFS, EISDIR and the rest
  }
}

void Files::MapDrive(char letter, std::string_view directory) {
  driveMap_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::string(directory);
}

std::string Files::HostPath(std::string_view dosPath) const {
  std::string path(dosPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    std::string rest = path.substr(2);
    auto it = driveMap_.find(letter);
    if (it != driveMap_.end()) {
      std::string base = it->second;
      // Exactly one slash must join the two: base "/c" with "DIR/A" gains one, base "/c/" with
      // "/DIR/A" loses one, and both give "/c/DIR/A".
      if (!base.empty() && base.back() != '/' && !rest.empty() && rest.front() != '/') base += '/';
      if (!base.empty() && base.back() == '/' && !rest.empty() && rest.front() == '/') rest.erase(0, 1);
      path = base + rest;
    } else {
      path = rest;
    }
  }
  // "NAME." means NAME without extension.
  if (path.size() > 1 && path.back() == '.' && path[path.size() - 2] != '.' && path[path.size() - 2] != '/')
    path.pop_back();
  return path;
}

std::optional<std::string> Files::FindExisting(std::string_view dosPath) const {
  std::string path = HostPath(dosPath);
  if (path.empty()) return std::nullopt;
  // The exact spelling goes first, so it wins over a neighbour that differs only in letter case,
  // and no directory has to be read.
  if (Exists(path)) return path;
  // Walk the parts, matching each one in any letter case.
  std::string built = path.front() == '/' ? "/" : "";
  size_t pos = path.front() == '/' ? 1 : 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    // After the last part pos is size() + 1, which ends the loop. A doubled or trailing slash
    // gives an empty part, which is skipped.
    pos = next + 1;
    if (part.empty()) continue;
    std::string candidate = built.empty() ? part : (built.back() == '/' ? built + part : built + "/" + part);
    // A directory is read only for a part that is not there as spelled. If several names differ
    // only in case, the first one readdir returns is taken.
    if (!Exists(candidate)) {
      std::string dir = built.empty() ? "." : built;
      DIR* d = ::opendir(dir.c_str());
      if (!d) return std::nullopt;
      std::string found;
      while (dirent* e = ::readdir(d)) {
        if (SameIgnoringCase(e->d_name, part)) {
          found = e->d_name;
          break;
        }
      }
      ::closedir(d);
      if (found.empty()) return std::nullopt;
      candidate = built.empty() ? found : (built.back() == '/' ? built + found : built + "/" + found);
    }
    built = candidate;
  }
  return built;
}

std::string Files::ResolvePath(std::string_view dosPath) const {
  if (auto found = FindExisting(dosPath)) return *found;
  std::string path = HostPath(dosPath);
  // A new file keeps its own name but goes into the existing directory.
  std::string parent = ParentDirectory(path);
  if (path.find('/') != std::string::npos) {
    // The root becomes an empty string here, so that "/" and "NAME" join to "/NAME" and not
    // "//NAME".
    if (auto dir = FindExisting(parent)) return (*dir == "/" ? "" : *dir) + "/" + NameOf(path);
  }
  return path;
}

bool Files::FileExists(std::string_view dosPath) const {
  auto found = FindExisting(dosPath);
  struct stat st;
  // FindExisting accepts a link without looking behind it; stat follows it, so a link to a regular
  // file counts as a file and a dangling one does not.
  return found && ::stat(found->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::DirectoryExists(std::string_view dosPath) const {
  auto found = FindExisting(dosPath);
  struct stat st;
  return found && ::stat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> CurrentDirectory() {
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return std::nullopt;
  return std::string(buffer);
}

bool Files::ChangeDirectory(std::string_view dosPath) const {
  auto found = FindExisting(dosPath);
  // The current directory belongs to the whole process, so relative host paths used anywhere after
  // this start from the new place.
  return found && ::chdir(found->c_str()) == 0;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // DOS rule: "*" matches any run, "?" one character; "NAME.*" also matches
  // a name without extension.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' ||
                               std::toupper(static_cast<unsigned char>(pattern[p])) ==
                                   std::toupper(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and lets it match nothing at first; the branch below widens it one
      // character at a time when the rest does not fit.
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Goes back to just after the last star and gives it one more character. "*.TXT" against
      // "A.B.TXT" first tries the dot after A, fails at B, and comes back here until the star
      // covers "A.B". Only the last star needs to be kept, since an earlier one gains nothing by
      // growing.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // The name is used up, so what is left of the pattern must be able to match nothing. For
  // "NAME.*" against "NAME" the ".*" is skipped and p reaches the end.
  while (p < pattern.size() && (pattern[p] == '*' || (pattern[p] == '.' && p + 1 < pattern.size() && pattern[p + 1] == '*')))
    ++p;
  return p == pattern.size();
}

std::vector<std::string> Files::SearchDirectory(std::string_view dosDirectory, std::string_view pattern) const {
  std::vector<std::string> names;
  std::string dir = dosDirectory.empty() ? std::string(".") : ResolvePath(dosDirectory);
  if (dir.empty()) dir = ".";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    struct stat st;
    std::string full = dir + "/" + name;
    // stat follows links, so a link to a regular file is listed under the link's own name.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(d);
  // readdir promises no order. The sort compares bytes, so upper-case letters come before
  // lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CompanionFile(std::string_view programPath, std::string_view extension) {
  std::string path(programPath);
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  // A dot counts only after the last separator: "DIR.V2/DOOR" with "OVR" becomes
  // "DIR.V2/DOOR.OVR", and the dot in the directory name stays. The extension is passed without
  // its dot.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.erase(dot);
  path += '.';
  path += extension;
  return path;
}

FileResult<std::string> Files::ReadFileBytes(std::string_view dosPath, std::size_t maxBytes, Links links) const {
  FileReader reader;
  if (auto opened = reader.Open(*this, dosPath, links); !opened) return core::Fail(opened.error());
  std::string bytes;
  char buffer[65536];
  // A longer file comes back cut to maxBytes, and that is not reported as an error.
  while (bytes.size() < maxBytes) {
    size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
    size_t got = reader.Read(buffer, want);
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

FileReader::~FileReader() { Close(); }

FileResult<> FileReader::Open(const Files& files, std::string_view dosPath, Links links) {
  Close();
  auto found = files.FindExisting(dosPath);
  if (!found) return core::Fail(FileError::kNotFound);
  // O_NONBLOCK: a FIFO without a writer would hold open() forever. What is
  // not a regular file never gives a proper end (a FIFO, /dev/zero).
  int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::kRefuse ? O_NOFOLLOW : 0));
  if (fd < 0) return core::Fail(FileErrorFromErrno(errno));
  struct stat st;
  // The check is made on the open descriptor, not on the path, so it holds for the very file that
  // will be read even if the name is changed meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return core::Fail(FileError::kAccessDenied);
  }
  fd_ = fd;
  return {};
}

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  pos_ = 0;
  ctrlZ_ = false;
  textBytes_ = 0;
}

std::size_t FileReader::Read(void* out, std::size_t count) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  char* dst = static_cast<char*>(out);
  // Bytes that ReadLine or AtEnd read ahead come first, because the descriptor already stands
  // behind them. Ctrl-Z has no meaning here, and a count below the one asked for means the end or
  // a read error.
  size_t buffered = std::min(count, buffer_.size() - pos_);
  if (buffered) {
    std::copy_n(buffer_.data() + pos_, buffered, dst);
    pos_ += buffered;
    done = buffered;
  }
  while (done < count) {
    ssize_t n = ::read(fd_, dst + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool FileReader::Seek(uint64_t offset) {
  if (fd_ < 0) return false;
  // The buffer belongs to the old position and must go, or the next read would return its bytes
  // before those at offset.
  buffer_.clear();
  pos_ = 0;
  ctrlZ_ = false;
  textBytes_ = 0;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

uint64_t FileReader::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool FileReader::Fill() {
  // Reads a new chunk only when the old one is used up, so true means that buffer_[pos_] is valid.
  // ctrlZ_ stops further reading, but not the use of bytes already in the buffer.
  if (pos_ < buffer_.size()) return true;
  if (fd_ < 0 || ctrlZ_) return false;
  buffer_.resize(kChunk);
  ssize_t n;
  do n = ::read(fd_, buffer_.data(), kChunk);
  while (n < 0 && errno == EINTR);
  buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
  pos_ = 0;
  return n > 0;
}

bool FileReader::AtEnd() {
  if (textBytes_ >= kMaxTextBytes || !Fill()) return true;
  return buffer_[pos_] == 0x1A;
}

bool FileReader::ReadLine(std::string& line, std::size_t maxLength) {
  line.clear();
  if (AtEnd()) {
    // AtEnd is also true at the text limit or with an empty buffer, so the index is checked before
    // the byte is looked at. pos_ stays on the Ctrl-Z, and later calls end here again.
    ctrlZ_ = ctrlZ_ || (pos_ < buffer_.size() && buffer_[pos_] == 0x1A);
    return false;
  }
  while (textBytes_ < kMaxTextBytes && Fill()) {
    // The line's characters in the buffer, taken at once.
    const char* from = buffer_.data() + pos_;
    // Never more than what is buffered or what the text limit still allows, whichever is less.
    const std::size_t room = static_cast<std::size_t>(std::min<uint64_t>(buffer_.size() - pos_, kMaxTextBytes - textBytes_));
    std::size_t n = 0;
    while (n < room && from[n] != '\r' && from[n] != '\n' && from[n] != 0x1A) ++n;
    // Only the copy is limited, not the advance: with maxLength 255 and 300 characters before the
    // line end, 255 are kept and pos_ still moves by 300.
    if (line.size() < maxLength) line.append(from, std::min(n, maxLength - line.size()));
    pos_ += n;
    textBytes_ += n;
    // No line end in this stretch; the next round refills the buffer and goes on with the same
    // line.
    if (n == room) continue;
    const char c = from[n];
    // Text before a Ctrl-Z is still returned as a line; the call after it reports the end.
    if (c == 0x1A) {
      ctrlZ_ = true;
      break;
    }
    ++pos_;
    ++textBytes_;
    // The LF may be the first byte of the next chunk, so Fill is called before looking. c is a
    // copy because Fill may overwrite the buffer that from points into. A CR without LF ends the
    // line too.
    if (c == '\r' && Fill() && buffer_[pos_] == '\n') {
      ++pos_;
      ++textBytes_;
    }
    break;
  }
  return true;
}

FileResult<> Files::ReplaceFile(std::string_view dosPath, std::string_view bytes) const {
  std::string target = ResolvePath(dosPath);
  // The temporary file sits beside the target because rename works only within one file system.
  // "/d/A.TXT" gives "/d/.A.TXT.XXXXXX", and mkstemp fills in the X's in place.
  std::string temp = ParentDirectory(target) + "/." + NameOf(target) + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return core::Fail(FileErrorFromErrno(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close and unlink may change errno.
      int e = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return core::Fail(FileErrorFromErrno(e));
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes a file only its owner can use, so the mode is set before the rename puts it
  // under the target's name.
  struct stat st;
  ::fchmod(fd, ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 0777 : NewFileMode());
  // The data must be on the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return core::Fail(FileError::kAccessDenied);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return core::Fail(FileErrorFromErrno(e));
  }
  return {};
}

FileResult<> Files::AppendBytes(std::string_view dosPath, std::string_view bytes) const {
  std::string path = ResolvePath(dosPath);
  // O_NONBLOCK: a FIFO there must not hold the door in open().
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  // ELOOP is O_NOFOLLOW meeting a link; ENXIO is a FIFO that nobody reads.
  if (fd < 0) return core::Fail(errno == ELOOP || errno == ENXIO ? FileError::kNotAFile : FileErrorFromErrno(errno));
  struct stat st;
  // A FIFO that does have a reader, or a device, opens without error and is caught here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return core::Fail(FileError::kNotAFile);
  }
  ssize_t n;
  do n = ::write(fd, bytes.data(), bytes.size());
  while (n < 0 && errno == EINTR);
  ::close(fd);
  // A short write is not continued, because a second write could land after another program's
  // bytes; it counts as a failure although part of the data is in the file.
  if (n != static_cast<ssize_t>(bytes.size())) return core::Fail(FileError::kAccessDenied);
  return {};
}

FileResult<> Files::CreateExclusive(std::string_view dosPath) const {
  // O_EXCL below knows only the exact spelling; this look also finds the name in another letter
  // case. O_EXCL in turn catches a file made between the two steps.
  if (FindExisting(dosPath)) return core::Fail(FileError::kExists);
  std::string path = ResolvePath(dosPath);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return core::Fail(FileErrorFromErrno(errno));
  ::close(fd);
  return {};
}

bool Files::DeleteFile(std::string_view dosPath) const {
  auto found = FindExisting(dosPath);
  return found && ::unlink(found->c_str()) == 0;
}

}  // namespace platform
