#pragma once
// A binary file read and written at offsets, with the advisory record lock
// on its first byte that writers of shared message bases take before a change.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading and writing, or creates it (empty)
  // when create is set.
  FileResult<> Open(const std::string& path, bool create);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // Waits for the lock on byte 0 (released by Close).
  [[nodiscard]] bool LockFirstByte();
  [[nodiscard]] uint64_t Size() const;
  // Exactly count bytes at offset; false at a short read.
  [[nodiscard]] bool ReadAt(uint64_t offset, std::size_t count, std::string& out) const;
  [[nodiscard]] bool WriteAt(uint64_t offset, std::string_view bytes);
  // Cuts the file back to size bytes, undoing appends that did not finish.
  [[nodiscard]] bool Truncate(uint64_t size);
  [[nodiscard]] bool Sync();

 private:
  int fd_ = -1;
};

}  // namespace platform
