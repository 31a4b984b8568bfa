/*
 * Chooses the back end for a WHERE text, and makes the serial line that serves when none is given.
 */
#include "platform/link_backends.h"
#include "platform/link_kinds.h"
#include "platform/link_where.h"

namespace {
unsigned defaultComPort = 0;
}  // namespace

std::unique_ptr<Link> MakeLink(const std::string& where, std::string& error) {
  std::optional<LinkWhere> parsed = ParseLinkWhere(where, error);
  if (!parsed) return nullptr;
  const LinkWhere& w = *parsed;
  switch (w.kind) {
    case LinkWhere::Kind::kStdio: return MakeStdioLink(w.telnet);
    case LinkWhere::Kind::kFd: return MakeFdNumberLink(w.fd, w.telnet);
    case LinkWhere::Kind::kListen: return MakeListenLink(w.host, w.port, w.telnet);
    case LinkWhere::Kind::kTcp: return MakeTcpLink(w.host, w.port, w.telnet);
    case LinkWhere::Kind::kSerial: {
      // The lambda outlives this call and the parsed WHERE, so it takes its own copy of the name.
      std::string device = w.device;
      return MakeSerialLink([device] { return device; }, w.telnet);
    }
  }
  return nullptr;
}

std::unique_ptr<Link> MakeDefaultLink() {
  // defaultComPort is read when the device is asked for, so SetDefaultComPort still counts after
  // this call; 1 gives /dev/ttyS1.
  return MakeSerialLink([] { return "/dev/ttyS" + std::to_string(defaultComPort); }, false);
}

void SetDefaultComPort(unsigned comPortIndex) { defaultComPort = comPortIndex; }
