#pragma once
// Whole files put in place in one step, for stores that other programs read
// while they are written (message directories, mail folders). Paths are host
// paths; results are DOS error codes.
#include <string>
#include <string_view>

// Creates the file (never over an existing one), writes every byte and
// flushes it to the disk; on failure nothing of it is left.
[[nodiscard]] int WriteNewFile(const std::string& path, std::string_view bytes);
// A second name for an existing file; kDosFileExists when the name is taken.
[[nodiscard]] int LinkFile(const std::string& from, const std::string& to);
[[nodiscard]] int RenameFile(const std::string& from, const std::string& to);
// Creates the directory; an existing one is fine.
[[nodiscard]] int MakeDirectory(const std::string& path);
void RemoveFile(const std::string& path);
