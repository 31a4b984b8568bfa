// alsa[:DEVICE]: the page tunes on a sound card through ALSA (the "default"
// device unless named). A thread of its own writes a sine wave while a tone
// sounds and stops the device when it ends, so Tone() and Off() never wait
// for the card.
#include <alsa/asoundlib.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/speaker_backends.h"

namespace {

constexpr unsigned kSampleRate = 44100;
constexpr unsigned kLatencyMicroseconds = 50000;
constexpr snd_pcm_uframes_t kChunkFrames = 441;  // 10 ms
constexpr double kAmplitude = 0.25 * 32767;

class AlsaSpeaker : public Speaker {
 public:
  explicit AlsaSpeaker(snd_pcm_t* pcm) : pcm_(pcm), player_([this] { Play(); }) {}
  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    player_.join();
    snd_pcm_close(pcm_);
  }
  void Tone(unsigned hertz) override {
    {
      std::lock_guard lock(mutex_);
      hertz_ = hertz;
      ++note_;
    }
    changed_.notify_one();
  }
  void Off() override { Tone(0); }

 private:
  void Play() {
    std::vector<int16_t> chunk(kChunkFrames);
    bool running = false;
    double phase = 0;
    uint64_t note = 0;
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (hertz_ == 0) {
        if (running) snd_pcm_drop(pcm_);  // the note ends now, not when the buffer runs dry
        running = false;
        changed_.wait(lock);
        continue;
      }
      const unsigned hertz = hertz_;
      if (note != note_) phase = 0;
      note = note_;
      lock.unlock();
      if (!running) snd_pcm_prepare(pcm_);
      running = true;
      const double step = 2 * std::numbers::pi * hertz / kSampleRate;
      for (int16_t& sample : chunk) {
        sample = static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
        phase = std::fmod(phase + step, 2 * std::numbers::pi);
      }
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, chunk.data(), chunk.size());
      if (n < 0) snd_pcm_recover(pcm_, static_cast<int>(n), 1);
      lock.lock();
    }
    if (running) snd_pcm_drop(pcm_);
  }

  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned hertz_ = 0;
  uint64_t note_ = 0;
  bool stop_ = false;
  std::thread player_;  // last: starts once the rest is set up
};

}  // namespace

std::unique_ptr<Speaker> MakeAlsaSpeaker(const std::string& device, std::string& error) {
  const std::string name = device.empty() ? "default" : device;
  snd_pcm_t* pcm = nullptr;
  int rc = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (rc == 0)
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                            kLatencyMicroseconds);
  if (rc < 0) {
    if (pcm) snd_pcm_close(pcm);
    error = "cannot play on sound device " + name + ": " + snd_strerror(rc);
    return nullptr;
  }
  return std::make_unique<AlsaSpeaker>(pcm);
}
