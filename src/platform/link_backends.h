#pragma once
#include <memory>
#include <string>

#include "platform/link.h"

// WHERE of --link: stdio, fd:N, listen:[HOST:]PORT, tcp:HOST:PORT,
// serial:DEVICE, optionally followed by ",telnet" or ",raw". Null and an error
// text when WHERE is not understood.
std::unique_ptr<Link> MakeLink(const std::string& where, std::string& error);

// The line of a remote session without --link: serial:/dev/ttyS<n>. The
// port index comes from the drop file, read after the Host is made, so the
// device is chosen when the link opens: n is the index last given to
// SetDefaultComPort (0, COM1, until then).
std::unique_ptr<Link> MakeDefaultLink();
void SetDefaultComPort(unsigned comPortIndex);
