#include "platform/line/link_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/line/link_fd.h"

namespace platform {

namespace {

constexpr const char* kAdvice =
    "; name the caller's port with --link=serial:DEVICE (COM1 is /dev/ttyS0, a USB adapter /dev/ttyUSB0)";

// A serial port the BBS has set up: the door never sets its speed, reads
// DCD as the carrier and lowers DTR to hang up.
class SerialLink : public FdLink {
 public:
  SerialLink(std::function<std::string()> device, bool telnet)
      : FdLink(telnet), device_(std::move(device)) {}

 protected:
  core::Result<Line> OpenLine() override {
    std::string device = device_();
    // Non-blocking open, so a port without DCD does not hold the door in
    // open(); the line is used blocking after that.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return core::Fail("cannot open serial line " + device + ": " + std::strerror(errno) + kAdvice);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
      close(fd);
      return core::Fail("serial line " + device + " is not a device" + kAdvice);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Line{fd, fd, true, true};
  }

  bool LineCarrier(int fd) override {
    int status = 0;
    if (ioctl(fd, TIOCMGET, &status) != 0) return true;  // no modem lines to read
    return (status & TIOCM_CAR) != 0;
  }

  bool LowerDtr(int fd) override {
    int dtr = TIOCM_DTR;
    return ioctl(fd, TIOCMBIC, &dtr) == 0;
  }

 private:
  std::function<std::string()> device_;
};

}  // namespace

std::unique_ptr<Link> MakeSerialLink(std::function<std::string()> device, bool telnet) {
  return std::make_unique<SerialLink>(std::move(device), telnet);
}

}  // namespace platform
