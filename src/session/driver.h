#pragma once
#include <string>

namespace platform { struct Host; }
namespace platform { struct HostOptions; }

namespace session {

// The door's main flow from start-up to the end over the host's services,
// with the switches and the session's options among the host's; it ends the
// program.
[[noreturn]] void RunSession(platform::Host& host, const std::string& programPath, const platform::HostOptions& options);

}  // namespace session
