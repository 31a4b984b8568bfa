/*
 * Opens a line by accepting a single TCP connection and handing its descriptor to FdLink, which
 * does the later reading and writing. Opening binds, announces the address, then waits until a
 * caller, an error, a termination request or a hang-up ends it.
 */
#include "platform/line/link_listen.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/line/link_fd.h"
#include "platform/line/link_socket.h"
#include "platform/signals.h"

namespace platform {

namespace {

// Waits for one TCP caller; the listening socket is closed once it came, so
// no second caller reaches the door.
class ListenLink : public FdLink {
 public:
  ListenLink(std::string host, std::string port, bool telnet)
      : FdLink(telnet), host_(std::move(host)), port_(std::move(port)) {}

 protected:
  core::Result<Line> OpenLine() override {
    core::Result<TcpListener> listener = ListenTcp(host_, port_);
    if (!listener)
      return core::Fail(listener.error() +
                        "; stop the program that holds the port, or give --link=listen: a free one (port 0 picks any)");
    std::fprintf(stderr, "kalvor: listening on %s\n", listener->address.c_str());
    core::Result<int> caller = AcceptOne(listener->fd);
    // Closed before the result is checked, so a failed accept does not leak the listener.
    close(listener->fd);
    if (!caller) return core::Fail(caller.error());
    // One descriptor serves both directions; true makes FdLink close it with the link.
    return Line{*caller, *caller, true};
  }

 private:
  core::Result<int> AcceptOne(int listener) {
    for (;;) {
      int caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (caller >= 0) return caller;
      // An interrupting signal or a connection aborted before it was accepted is not final: the
      // loop checks for termination and hang-up, then accepts again.
      if (errno != EINTR && errno != ECONNABORTED) return core::Fail(std::string("accept failed: ") + std::strerror(errno));
      EndIfTerminationRequested(end_);
      if (HangupSignalled()) return core::Fail("hang-up before a caller came");
    }
  }

  std::string host_;
  std::string port_;
};

}  // namespace

std::unique_ptr<Link> MakeListenLink(const std::string& host, const std::string& port, bool telnet) {
  return std::make_unique<ListenLink>(host, port, telnet);
}

}  // namespace platform
