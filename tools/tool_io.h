#pragma once
// Reading and writing the files of the sysop tools, with messages on stderr.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

inline std::optional<std::string> ReadToolInput(std::string_view tool, const std::string& path) {
  FileBytes file = ReadFileBytes(path);
  if (file.error != kDosOk) {
    std::cerr << tool << ": cannot read " << path << "\n";
    return std::nullopt;
  }
  return file.bytes;
}

// Writes the whole output through a temporary file, or to stdout when no
// path is given; false (after a message) when it could not be written.
inline bool WriteToolOutput(std::string_view tool, const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    std::cout << bytes;
    return static_cast<bool>(std::cout.flush());
  }
  if (ReplaceFile(path, bytes) == kDosOk) return true;
  std::cerr << tool << ": cannot write " << path << "\n";
  return false;
}
