#include "platform/shared_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

SharedLibrary::Result SharedLibrary::Load(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    failure_ = path + ": no such file";
    return Result::kNotFound;
  }
  // A path without a slash would be searched for in the library path.
  const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_) return Result::kLoaded;
  const char* error = dlerror();
  failure_ = error ? error : path + ": cannot be loaded";
  return Result::kNotLoadable;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
