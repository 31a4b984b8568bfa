#pragma once
// A shared object loaded at run time, kept until the object goes.
#include <string>

#include "core/result.h"

namespace platform {

class SharedLibrary {
 public:
  // Why a library did not load: it is not there, or what the loader said.
  struct LoadError {
    bool missing = false;
    std::string text;
  };

  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  core::Result<void, LoadError> Load(const std::string& path);
  // The address of an exported name, or null.
  [[nodiscard]] void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
