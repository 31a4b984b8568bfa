/*
 * Turns a textual description of the caller's line into a Link: the text is parsed, the matching
 * back end is built, and the character set layer goes over it. The default line puts all this off
 * until Open(), when a callback supplies the text. Parse errors come back as a failed Result, or
 * through OpenError() for the default line.
 */
#include "platform/link_backends.h"
#include "platform/line/link_forwarding.h"
#include "platform/line/link_stdio.h"
#include "platform/line/link_fd_number.h"
#include "platform/line/link_listen.h"
#include "platform/line/link_tcp.h"
#include "platform/line/link_serial.h"
#include "platform/line/link_where.h"

namespace platform {

namespace {

// The line without --link, made when it opens: the drop file that names it
// is read after the Host exists.
class DefaultLink : public ForwardingLink {
 public:
  explicit DefaultLink(std::function<std::string()> where) : where_(std::move(where)) {}
  bool Open() override {
    // A failed attempt leaves line_ null, so the next Open() asks where_ again; a line once made
    // is kept.
    if (!line_) {
      core::Result<std::unique_ptr<Link>> made = MakeLink(where_());
      if (!made) {
        error_ = made.error();
        return false;
      }
      line_ = std::move(made).value();
      // Must come before the line opens, since opening can already need the services: a listening
      // line uses end_ while it waits for its caller.
      PassOn();
    }
    return line_->Open();
  }
  std::string OpenError() const override { return line_ ? line_->OpenError() : error_; }

 private:
  std::function<std::string()> where_;
  std::string error_;
};

std::unique_ptr<Link> MakeLine(const LinkWhere& w) {
  switch (w.kind) {
    case LinkWhere::Kind::kStdio: return MakeStdioLink(w.telnet);
    case LinkWhere::Kind::kFd: return MakeFdNumberLink(w.fd, w.telnet);
    case LinkWhere::Kind::kListen: return MakeListenLink(w.host, w.port, w.telnet);
    case LinkWhere::Kind::kTcp: return MakeTcpLink(w.host, w.port, w.telnet);
    case LinkWhere::Kind::kSerial: {
      std::string device = w.device;
      return MakeSerialLink([device] { return device; }, w.telnet);
    }
  }
  return nullptr;
}

}  // namespace

core::Result<std::unique_ptr<Link>> MakeLink(const std::string& where) {
  const core::Result<LinkWhere> parsed = ParseLinkWhere(where);
  if (!parsed) return core::Fail(parsed.error());
  return WithCharset(MakeLine(*parsed), parsed->charset);
}

std::unique_ptr<Link> MakeDefaultLink(std::function<std::string()> where) {
  return std::make_unique<DefaultLink>(std::move(where));
}

std::string DefaultLineWhere(int commType, int commHandle, unsigned comPortIndex) {
  // A telnet handle of 0-2, or -1, means the BBS left the caller on
  // standard input and output.
  if (commType == 2) return commHandle > 2 ? "fd:" + std::to_string(commHandle) + ",telnet" : "stdio";
  // Handles up to 2 fall through to the serial port: type 1 with handle 5 gives fd:5, with handle
  // 0 and port index 1 serial:/dev/ttyS1.
  if (commType == 1 && commHandle > 2) return "fd:" + std::to_string(commHandle);
  return "serial:/dev/ttyS" + std::to_string(comPortIndex);
}

}  // namespace platform
