#pragma once

namespace console { struct DoorConsole; }
namespace platform { struct HostOptions; }

namespace session {

// The switches among the arguments (kept in sessionInfo.arguments) and the
// host's options that are the session's: --door32, --page-command, and
// whether --link named the line.
void ReadSwitchesIntoSessionInfo(console::DoorConsole& door, const platform::HostOptions& options);

}  // namespace session
