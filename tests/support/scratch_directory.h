#pragma once
// A temporary directory of the process's own, for code that reads files by
// name. Entering it changes the current directory only until the guard goes,
// so relative paths given to the program (a fuzzer's corpus) keep working.
#include <string>
#include <string_view>

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }  // without a closing slash
  // Writes a file there (replacing it), or removes it.
  void Write(std::string_view name, std::string_view bytes) const;
  void Remove(std::string_view name) const;
  // Removes everything in it.
  void Empty() const;

  class Inside {
   public:
    explicit Inside(const std::string& path);
    ~Inside();
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

   private:
    int before_;  // the directory to go back to
  };
  [[nodiscard]] Inside Enter() const { return Inside(path_); }

 private:
  std::string path_;
};
