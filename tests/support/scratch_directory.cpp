/*
 * Makes a directory under /tmp and deletes it with its contents when the object goes. An Inside
 * guard should end before its ScratchDirectory does, or the process stands in a deleted directory.
 */
#include "support/scratch_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

ScratchDirectory::ScratchDirectory() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/kalvor-scratch-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream(path_ + "/" + std::string(name), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDirectory::Remove(std::string_view name) const { unlink((path_ + "/" + std::string(name)).c_str()); }

void ScratchDirectory::Empty() const {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// Held as a descriptor opened before chdir, so the way back needs no path.
ScratchDirectory::Inside::Inside(const std::string& path) : before_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (before_ < 0 || chdir(path.c_str()) != 0) {
    std::perror("chdir");
    std::abort();
  }
}

ScratchDirectory::Inside::~Inside() {
  if (fchdir(before_) != 0) std::perror("fchdir");
  close(before_);
}
