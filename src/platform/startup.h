#pragma once
#include <string>
#include <vector>

// Reads the -- options, builds the real back ends and installs the Host.
// False when the run is over already (--help, --version, a bad option).
bool StartHost(const std::string& argument0, const std::vector<std::string>& arguments);
// The program file's full path from argument 0 (PATH searched for a bare name).
std::string ProgramPath(const std::string& argument0);
