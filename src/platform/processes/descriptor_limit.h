#pragma once
// The door's open files: the caller's line, the console and its clients,
// the logs, the signal pipe, and for a program its socket, pipes and
// directories. A limit below that makes some of them fail one by one
// (a console client that can never be taken, a transfer that never
// starts), so the door asks for enough at start-up or does not start.
#include <optional>
#include <string>

namespace platform {

constexpr unsigned long kDescriptorsNeeded = 64;

// Raises the soft limit on open files to kDescriptorsNeeded when it is
// lower and the hard limit allows; otherwise the sentence that says why the
// door cannot run.
[[nodiscard]] std::optional<std::string> EnsureDescriptors();

}  // namespace platform
