#pragma once
#include <memory>
#include <string>

#include "platform/link.h"

// WHERE of --link: stdio, fd:N, listen:[HOST:]PORT, tcp:HOST:PORT,
// serial:DEVICE, optionally followed by ",telnet" or ",raw". Null and an error
// text when WHERE is not understood.
std::unique_ptr<Link> MakeLink(const std::string& where, std::string& error);
