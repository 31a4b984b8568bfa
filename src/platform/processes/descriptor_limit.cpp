/*
 * Makes sure the process may hold 64 open files, raising only the soft limit, which needs no
 * privilege, up to the hard one.
 */
#include "platform/processes/descriptor_limit.h"

#include <sys/resource.h>

namespace platform {

std::optional<std::string> EnsureDescriptors() {
  rlimit limit{};
  // A limit that cannot be read passes as enough: no text means the door may run.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kDescriptorsNeeded) return std::nullopt;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kDescriptorsNeeded) {
    limit.rlim_cur = kDescriptorsNeeded;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return std::nullopt;
  }
  return "only " + std::to_string(limit.rlim_cur) + " files may be open (ulimit -n), and the door needs " +
         std::to_string(kDescriptorsNeeded) + ": raise the limit where the door is started (ulimit -n " +
         std::to_string(kDescriptorsNeeded) + " or more)";
}

}  // namespace platform
