/*
 * Makes a link that dials out over TCP. The factory only stores host and port; the connection is
 * made when OpenLine runs, and a failure there passes on the text from ConnectTcp.
 */
#include "platform/line/link_tcp.h"

#include "platform/line/link_fd.h"
#include "platform/line/link_socket.h"

namespace platform {

namespace {

// The door calls out to HOST:PORT, where the caller's side waits.
class TcpLink : public FdLink {
 public:
  TcpLink(std::string host, std::string port, bool telnet)
      : FdLink(telnet), host_(std::move(host)), port_(std::move(port)) {}

 protected:
  core::Result<Line> OpenLine() override {
    core::Result<int> fd = ConnectTcp(host_, port_);
    if (!fd) return core::Fail(fd.error());
    // One socket carries both directions, so the same descriptor is given twice.
    return Line{*fd, *fd, true};
  }

 private:
  std::string host_;
  std::string port_;
};

}  // namespace

std::unique_ptr<Link> MakeTcpLink(const std::string& host, const std::string& port, bool telnet) {
  return std::make_unique<TcpLink>(host, port, telnet);
}

}  // namespace platform
