#pragma once
#include <string>
#include <vector>

struct Host;

// The door's main flow from start-up to the end over the host's services;
// it ends the program.
[[noreturn]] void RunSession(Host& host, const std::string& programPath,
                             const std::vector<std::string>& arguments);
