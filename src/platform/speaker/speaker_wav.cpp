#include "platform/speaker/speaker_wav.h"

// wav:FILE: the page tunes as a WAV file, 16-bit mono PCM at 44100 Hz: a sine
// wave for each tone, silence between, lengths in the door's time. The sizes
// in the header are brought up to date at every tone change, so the file is
// whole whenever the door ends.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/byte_fields.h"
#include "platform/time/clock_real.h"

namespace platform {

namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr std::size_t kHeaderSize = 44;
constexpr double kAmplitude = 0.25 * 32767;
// The data size field has 32 bits; a page never comes near this.
constexpr uint64_t kMostSamples = (uint64_t{1} << 30);

std::vector<uint8_t> Header(uint32_t dataBytes) {
  std::vector<uint8_t> header(kHeaderSize);
  std::memcpy(header.data(), "RIFF", 4);
  core::Write32(header, 4, 36 + dataBytes);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  core::Write32(header, 16, 16);             // format chunk size
  core::Write16(header, 20, 1);              // PCM
  core::Write16(header, 22, 1);              // mono
  core::Write32(header, 24, kSampleRate);
  core::Write32(header, 28, kSampleRate * 2);  // bytes per second
  core::Write16(header, 32, 2);              // bytes per frame
  core::Write16(header, 34, 16);             // bits per sample
  std::memcpy(header.data() + 36, "data", 4);
  core::Write32(header, 40, dataBytes);
  return header;
}

class WavSpeaker : public Speaker {
 public:
  WavSpeaker(std::FILE* file, const DoorTime& time) : file_(file), time_(time), start_(time.Milliseconds()) {
    WriteHeader();
  }
  ~WavSpeaker() override {
    CatchUp();
    std::fclose(file_);
  }
  void Tone(unsigned hertz) override {
    CatchUp();
    hertz_ = hertz;
    phase_ = 0;
  }
  void Off() override { Tone(0); }

 private:
  // Writes the sound of the time since the last change.
  void CatchUp() {
    int64_t elapsed = time_.Milliseconds() - start_;
    uint64_t due = std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(elapsed, 0)) * kSampleRate / 1000,
                                      kMostSamples);
    if (due <= written_) return;
    const double step = 2 * std::numbers::pi * hertz_ / kSampleRate;
    std::vector<uint8_t> chunk;
    chunk.reserve(8192);
    for (; written_ < due; ++written_) {
      auto sample = static_cast<int16_t>(hertz_ == 0 ? 0 : std::lround(kAmplitude * std::sin(phase_)));
      phase_ = std::fmod(phase_ + step, 2 * std::numbers::pi);
      chunk.push_back(static_cast<uint8_t>(sample & 0xFF));
      chunk.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
      if (chunk.size() == 8192) Flush(chunk);
    }
    Flush(chunk);
    WriteHeader();
  }
  void Flush(std::vector<uint8_t>& chunk) {
    std::fwrite(chunk.data(), 1, chunk.size(), file_);
    chunk.clear();
  }
  void WriteHeader() {
    std::vector<uint8_t> header = Header(static_cast<uint32_t>(written_ * 2));
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
  }

  std::FILE* file_;
  DoorTime time_;
  int64_t start_;
  unsigned hertz_ = 0;
  double phase_ = 0;
  uint64_t written_ = 0;  // samples
};

}  // namespace

MadeSpeaker MakeWavSpeaker(const std::string& path, const DoorTime& time) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return core::Fail("cannot write the WAV file " + path + ": " + std::strerror(errno));
  return std::unique_ptr<Speaker>(std::make_unique<WavSpeaker>(file, time));
}

}  // namespace platform
