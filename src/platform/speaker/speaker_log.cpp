#include "platform/speaker/speaker_log.h"

// The speaker log, one line per tone change, flushed per line:
//   <milliseconds of the door's time since the speaker was made> <hertz>
// in decimal, separated by one blank, ended by LF. Every Tone() is a line
// (a new note, even at the pitch already sounding); Off() is a line with
// hertz 0 when a tone was sounding.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/time/clock_real.h"

namespace platform {

namespace {

class LogSpeaker : public Speaker {
 public:
  LogSpeaker(std::FILE* file, const DoorTime& time)
      : file_(file), time_(time), start_(time.Milliseconds()) {}
  ~LogSpeaker() override { std::fclose(file_); }
  void Tone(unsigned hertz) override {
    if (hertz == 0) return Off();
    Line(hertz);
    sounding_ = true;
  }
  void Off() override {
    if (!sounding_) return;
    Line(0);
    sounding_ = false;
  }

 private:
  void Line(unsigned hertz) {
    std::fprintf(file_, "%lld %u\n",
                 static_cast<long long>(time_.Milliseconds() - start_), hertz);
    std::fflush(file_);
  }

  std::FILE* file_;
  DoorTime time_;
  int64_t start_;
  bool sounding_ = false;
};

}  // namespace

MadeSpeaker MakeLogSpeaker(const std::string& path, const DoorTime& time) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) return core::Fail("cannot write the speaker log " + path + ": " + std::strerror(errno));
  return std::unique_ptr<Speaker>(std::make_unique<LogSpeaker>(file, time));
}

}  // namespace platform
