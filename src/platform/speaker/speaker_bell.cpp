#include "platform/speaker/speaker_bell.h"

#include <unistd.h>

namespace platform {

namespace {

// A terminal has no tones: each note of a tune rings the bell once.
class BellSpeaker : public Speaker {
 public:
  explicit BellSpeaker(int fd) : fd_(fd) {}
  void Tone(unsigned hertz) override {
    if (hertz == 0) return;
    [[maybe_unused]] ssize_t n = write(fd_, "\a", 1);
  }
  void Off() override {}

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Speaker> MakeBellSpeaker(int fd) { return std::make_unique<BellSpeaker>(fd); }

}  // namespace platform
