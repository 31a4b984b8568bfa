#pragma once
#include <functional>
#include <string>
#include <vector>

// Reads the -- options, builds the real back ends and installs the Host.
// False when the run is over already (--help, --version, a bad option).
// Without --link the line is the WHERE that defaultLine gives when the link
// opens (from the drop file, read later).
[[nodiscard]] bool StartHost(const std::vector<std::string>& arguments,
                             std::function<std::string()> defaultLine);
// The program file's full path from argument 0 (PATH searched for a bare name).
std::string ProgramPath(const std::string& argument0);
