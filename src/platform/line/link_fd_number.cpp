#include "platform/line/link_fd_number.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line/link_fd.h"

namespace platform {

namespace {

// A descriptor the BBS left open for the door: a socket, or for a raw line
// also a terminal (a serial port the BBS opened). The door opens every
// descriptor of its own close-on-exec, so one without that flag can only
// have come from the BBS.
class FdNumberLink : public FdLink {
 public:
  FdNumberLink(int fd, bool telnet) : FdLink(telnet), fd_(fd), telnet_(telnet) {}

 protected:
  core::Result<Line> OpenLine() override {
    const std::string name = "the caller's line, descriptor " + std::to_string(fd_) + ",";
    int flags = fcntl(fd_, F_GETFD);
    struct stat info {};
    if (flags < 0 || fstat(fd_, &info) != 0) return core::Fail(name + " is not open");
    if (flags & FD_CLOEXEC) return core::Fail(name + " is one the door opened itself, not one handed over");
    const bool socket = S_ISSOCK(info.st_mode);
    if (!socket && (telnet_ || !isatty(fd_)))
      return core::Fail(name + (telnet_ ? " is no socket" : " is neither a socket nor a terminal"));
    // Programs the door runs get the line through the door's relay, never
    // the caller's descriptor itself.
    fcntl(fd_, F_SETFD, flags | FD_CLOEXEC);
    return Line{fd_, fd_};
  }

 private:
  int fd_;
  bool telnet_;
};

}  // namespace

std::unique_ptr<Link> MakeFdNumberLink(int fd, bool telnet) {
  return std::make_unique<FdNumberLink>(fd, telnet);
}

}  // namespace platform
