// The speaker log, one line per tone change, flushed per line:
//   <milliseconds since the speaker was made> <hertz>
// in decimal, separated by one blank, ended by LF. Every Tone() is a line
// (a new note, even at the pitch already sounding); Off() is a line with
// hertz 0 when a tone was sounding.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/speaker_backends.h"

namespace {

uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

class LogSpeaker : public Speaker {
 public:
  explicit LogSpeaker(std::FILE* file) : file_(file), start_(MonotonicMilliseconds()) {}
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
    std::fprintf(file_, "%llu %u\n",
                 static_cast<unsigned long long>(MonotonicMilliseconds() - start_), hertz);
    std::fflush(file_);
  }

  std::FILE* file_;
  uint64_t start_;
  bool sounding_ = false;
};

}  // namespace

std::unique_ptr<Speaker> MakeLogSpeaker(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) {
    error = "cannot write the speaker log " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<LogSpeaker>(file);
}
