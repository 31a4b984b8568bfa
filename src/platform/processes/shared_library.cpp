/*
 * Loads a shared object with dlopen, hands out its symbols and closes it on destruction, so a
 * pointer from Symbol must not be used once the object is gone.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

core::Result<void, SharedLibrary::LoadError> SharedLibrary::Load(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return core::Fail(LoadError{true, path + ": no such file"});
  // A path without a slash would be searched for in the library path.
  const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves undefined symbols here, so a missing function fails the load, not a later
  // call.
  handle_ = dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_) return {};
  const char* error = dlerror();
  return core::Fail(LoadError{false, error ? error : path + ": cannot be loaded"});
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
