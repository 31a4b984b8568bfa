#pragma once
// A shared object loaded at run time, kept until the object goes.
#include <string>

namespace platform {

class SharedLibrary {
 public:
  enum class Result { kLoaded, kNotFound, kNotLoadable };

  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  [[nodiscard]] Result Load(const std::string& path);
  // The address of an exported name, or null.
  [[nodiscard]] void* Symbol(const char* name) const;
  // What the loader said about the last failure.
  const std::string& failure() const { return failure_; }

 private:
  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace platform
