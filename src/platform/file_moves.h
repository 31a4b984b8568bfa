#pragma once
// Whole files put in place in one step, for stores that other programs read
// while they are written (message directories, mail folders). Paths are host
// paths.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a step did: done, or the system's error, with its text for the log.
struct MoveResult {
  int error = 0;  // errno, 0 when done
  [[nodiscard]] bool done() const { return error == 0; }
  [[nodiscard]] bool nameTaken() const;  // the new name exists already
  [[nodiscard]] std::string Text() const;
};

// Creates the file (never over an existing one), writes every byte and
// flushes it to the disk; on failure nothing of it is left.
[[nodiscard]] MoveResult WriteNewFile(const std::string& path, std::string_view bytes);
// A second name for an existing file; never replaces what has the name.
[[nodiscard]] MoveResult LinkFile(const std::string& from, const std::string& to);
// Creates the directory; an existing one is fine.
[[nodiscard]] MoveResult MakeDirectory(const std::string& path);
[[nodiscard]] MoveResult RemoveFile(const std::string& path);
// The names in a directory (without "." and ".."), read in one pass and
// looked at no further: no name is stat'ed.
[[nodiscard]] std::vector<std::string> DirectoryNames(const std::string& path);

}  // namespace platform
