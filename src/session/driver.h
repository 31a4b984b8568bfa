#pragma once
#include <string>

struct Host;
struct HostOptions;

// The door's main flow from start-up to the end over the host's services,
// with the switches and the session's options among the host's; it ends the
// program.
[[noreturn]] void RunSession(Host& host, const std::string& programPath, const HostOptions& options);
