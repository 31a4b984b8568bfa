#include "platform/speaker/speaker_vt.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace platform {

namespace {

constexpr unsigned long kTimerHertz = 1193181;  // the PC's timer input clock

// The console driver programs the PC timer with the divisor; without the
// right to the console the ioctl fails and the tune stays silent.
class VtSpeaker : public Speaker {
 public:
  explicit VtSpeaker(int fd) : fd_(fd) {}
  void Tone(unsigned hertz) override {
    if (hertz == 0) return Off();
    unsigned long divisor = std::clamp(kTimerHertz / hertz, 1ul, 65535ul);
    ioctl(fd_, KIOCSOUND, divisor);
  }
  void Off() override { ioctl(fd_, KIOCSOUND, 0ul); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Speaker> MakeVtSpeaker(int fd) { return std::make_unique<VtSpeaker>(fd); }

bool IsVirtualConsole(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

}  // namespace platform
