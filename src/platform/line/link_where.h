#pragma once
// WHERE of --link read into its parts, without touching any line.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/line/link_charset.h"

namespace platform {

struct LinkWhere {
  enum class Kind { kStdio, kFd, kListen, kTcp, kSerial };
  Kind kind = Kind::kStdio;
  std::string host;    // listen: and tcp:
  std::string port;    // listen: and tcp:, digits
  std::string device;  // serial:
  int fd = -1;         // fd:
  bool telnet = false;
  // ,utf8 or ,cp437; automatic means asking a telnet caller's terminal.
  LinkCharset charset = LinkCharset::kAuto;
};

// stdio, fd:N, listen:[HOST:]PORT, tcp:HOST:PORT, serial:DEVICE, each
// optionally followed by ",telnet" or ",raw" and by ",utf8" or ",cp437" (in
// either order). A host may be written in
// brackets ([::1]). An error text when WHERE is not understood.
core::Result<LinkWhere> ParseLinkWhere(std::string_view where);

}  // namespace platform
