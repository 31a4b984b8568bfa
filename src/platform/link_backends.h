#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "platform/link.h"

namespace platform {

// WHERE of --link: stdio, fd:N, listen:[HOST:]PORT, tcp:HOST:PORT,
// serial:DEVICE, optionally followed by ",telnet" or ",raw". An error text
// when WHERE is not understood.
core::Result<std::unique_ptr<Link>> MakeLink(const std::string& where);

// The line of a remote session without --link, made when it opens (the drop
// file that names it is read after the Host exists): the WHERE that `where`
// gives then.
std::unique_ptr<Link> MakeDefaultLink(std::function<std::string()> where);
// The WHERE for what the drop file says: a DOOR32.SYS comm type 2 is the
// caller's telnet socket (descriptor commHandle, or standard input and
// output for 0-2 and -1), type 1 with a descriptor a serial line the BBS
// opened; otherwise serial:/dev/ttyS<comPortIndex>.
[[nodiscard]] std::string DefaultLineWhere(int commType, int commHandle, unsigned comPortIndex);

}  // namespace platform
