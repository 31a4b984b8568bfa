#pragma once

struct DoorConsole;
struct HostOptions;

// The switches among the arguments (kept in sessionInfo.arguments) and the
// host's options that are the session's: --door32, --page-command, and
// whether --link named the line.
void ReadSwitches(DoorConsole& door, const HostOptions& options);
