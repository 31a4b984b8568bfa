#pragma once
#include <string>
#include <vector>

// The door's main flow from start-up to the end; returns the exit code.
int RunSession(const std::string& programPath, const std::vector<std::string>& arguments);
