#pragma once
// DOS file names on a POSIX file system: backslashes are separators, "X:" is
// mapped by --drive (an unmapped drive letter is dropped), an existing file is
// found whatever the letter case of each part of its path, and directory
// searches take the DOS wildcards * and ? without regard to case.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace platform {

// Why a file could not be read or written, as callers tell it apart.
enum class FileError {
  kNotFound,
  kPathNotFound,
  kAccessDenied,
  kExists,
  // A link or something other than a regular file where the door writes a
  // file of its own (a log); it is refused.
  kNotAFile,
};
template <class T = void>
using FileResult = core::Result<T, FileError>;
// The file error for an errno value.
FileError FileErrorFromErrno(int error);

// A regular file, and one that may be executed, at a host path as spelled.
bool IsRegularFile(const std::string& path);
bool IsExecutableFile(const std::string& path);
// The door's current directory.
std::optional<std::string> CurrentDirectory();
// The directory part of a host path: "." without one, "/" for the root's.
std::string ParentDirectory(const std::string& path);
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The program file's path with its extension replaced (or added): the
// companion files HLO, SNG and OVR.
std::string CompanionFile(std::string_view programPath, std::string_view extension);

// Whether a name that is a symbolic link is read through it. Files another
// program leaves for the door to take in (MSGTMP.) are read only as they
// are: a link planted there could name any file the door may read.
enum class Links { kFollow, kRefuse };

// The file system as the door sees it: DOS paths through the run's drive map.
class Files {
 public:
  void MapDrive(char letter, std::string_view directory);

  // The POSIX spelling of a DOS path, without looking at the disk.
  std::string HostPath(std::string_view dosPath) const;
  // The path of an existing file or directory, found in any letter case; the
  // spelling a new file gets when nothing exists yet.
  std::optional<std::string> FindExisting(std::string_view dosPath) const;
  std::string ResolvePath(std::string_view dosPath) const;
  bool FileExists(std::string_view dosPath) const;        // a file, not a directory
  bool DirectoryExists(std::string_view dosPath) const;
  // Enters another directory (a DOS path) as the current one.
  [[nodiscard]] bool ChangeDirectory(std::string_view dosPath) const;

  // Names (as stored) of the regular files in a directory that match a DOS
  // wildcard pattern, in name order.
  std::vector<std::string> SearchDirectory(std::string_view dosDirectory, std::string_view pattern) const;

  // A whole file, read as FileReader reads it.
  FileResult<std::string> ReadFileBytes(std::string_view dosPath, std::size_t maxBytes = 64u << 20,
                                        Links links = Links::kFollow) const;

  // Writes through a temporary file in the same directory and a rename, so a
  // failure never leaves a cut file behind. A regular file there passes on
  // its permission bits (never set-id ones); anything else (a link, which is
  // replaced, not followed) gives a file made with the umask.
  FileResult<> ReplaceFile(std::string_view dosPath, std::string_view bytes) const;
  // Appends the bytes with a single write() to a file opened with O_APPEND,
  // creating it when missing. A link or anything but a regular file there is
  // refused (kNotAFile) without being followed or waited on.
  FileResult<> AppendBytes(std::string_view dosPath, std::string_view bytes) const;
  // Creates an empty file with O_CREAT|O_EXCL: kExists when it was there.
  FileResult<> CreateExclusive(std::string_view dosPath) const;
  bool DeleteFile(std::string_view dosPath) const;

 private:
  std::map<char, std::string> driveMap_;  // upper-case letter -> directory
};

// Line access. Only regular files are read: anything else (a directory, a
// FIFO, a device) is refused as access denied, and opening never waits. Text
// lines end at CR LF or LF; Ctrl-Z ends the file.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // A link refused is access denied.
  FileResult<> Open(const Files& files, std::string_view dosPath, Links links = Links::kFollow);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  std::size_t Read(void* buffer, std::size_t count);  // 0 at the end
  bool Seek(uint64_t offset);
  uint64_t Size() const;
  // Text read through ReadLine is bounded: past this many bytes the file
  // counts as ended (Seek starts the count again).
  static constexpr uint64_t kMaxTextBytes = 16u << 20;

  // Reads one text line without its end, keeping at most maxLength bytes of
  // it (the rest of the line is skipped); false at the end of the file.
  bool ReadLine(std::string& line, std::size_t maxLength = 255);
  bool AtEnd();

 private:
  bool Fill();
  static constexpr std::size_t kChunk = 4096;  // read at a time for lines
  int fd_ = -1;
  bool ctrlZ_ = false;
  std::string buffer_;
  std::size_t pos_ = 0;
  uint64_t textBytes_ = 0;  // consumed by ReadLine since the open or seek
};

}  // namespace platform
