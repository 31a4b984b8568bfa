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
  bool OpenLine(Line& line, std::string& error) override {
    std::string address;
    int listener = ListenTcp(host_, port_, address, error);
    if (listener < 0) {
      error += "; stop the program that holds the port, or give --link=listen: a free one (port 0 picks any)";
      return false;
    }
    std::fprintf(stderr, "kalvor: listening on %s\n", address.c_str());
    int caller = AcceptOne(listener, error);
    close(listener);
    if (caller < 0) return false;
    line.in = line.out = caller;
    line.owned = true;
    return true;
  }

 private:
  int AcceptOne(int listener, std::string& error) {
    for (;;) {
      int caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (caller >= 0) return caller;
      if (errno != EINTR && errno != ECONNABORTED) {
        error = std::string("accept failed: ") + std::strerror(errno);
        return -1;
      }
      EndIfTerminationRequested(end_);
      if (HangupSignalled()) {
        error = "hang-up before a caller came";
        return -1;
      }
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
