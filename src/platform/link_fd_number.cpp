#include "platform/link_fd_number.h"

#include <fcntl.h>

#include "platform/link_fd.h"

namespace {

// A descriptor the BBS left open for the door: a socket, a terminal.
class FdNumberLink : public FdLink {
 public:
  FdNumberLink(int fd, bool telnet) : FdLink(telnet), fd_(fd) {}

 protected:
  bool OpenLine(Line& line, std::string& error) override {
    int flags = fcntl(fd_, F_GETFD);
    if (flags < 0) {
      error = "descriptor " + std::to_string(fd_) + " of --link=fd: is not open";
      return false;
    }
    // Programs the door runs get the line through the door's relay, never
    // the caller's descriptor itself.
    fcntl(fd_, F_SETFD, flags | FD_CLOEXEC);
    line.in = line.out = fd_;
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Link> MakeFdNumberLink(int fd, bool telnet) {
  return std::make_unique<FdNumberLink>(fd, telnet);
}
