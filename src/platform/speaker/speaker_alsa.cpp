#include "platform/speaker/speaker_alsa.h"

// alsa[:DEVICE]: the page tunes on a sound card through ALSA (the "default"
// device unless named). A thread of its own writes a sine wave while a tone
// sounds and stops the device when it ends, so Tone() and Off() never wait
// for the card. The ALSA library is loaded when this speaker is chosen, so a
// door that does not use it starts without it.
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr unsigned kSampleRate = 44100;
constexpr unsigned kLatencyMicroseconds = 50000;
constexpr snd_pcm_uframes_t kChunkFrames = 441;  // 10 ms
constexpr double kAmplitude = 0.25 * 32767;

// The functions of the ALSA library the speaker calls.
struct AlsaLibrary {
  void* handle = nullptr;
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_set_params) setParams = nullptr;
  decltype(&snd_pcm_prepare) prepare = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_strerror) strerror = nullptr;
};

template <class Function>
bool Find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

core::Result<void> LoadAlsa(AlsaLibrary& alsa) {
  // Kept mapped after dlclose: unloading libasound leaves thread state behind
  // that the leak checker's tracer then reads and crashes on.
  alsa.handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (alsa.handle && Find(alsa.handle, "snd_pcm_open", alsa.open) &&
      Find(alsa.handle, "snd_pcm_set_params", alsa.setParams) && Find(alsa.handle, "snd_pcm_prepare", alsa.prepare) &&
      Find(alsa.handle, "snd_pcm_writei", alsa.writei) && Find(alsa.handle, "snd_pcm_recover", alsa.recover) &&
      Find(alsa.handle, "snd_pcm_drop", alsa.drop) && Find(alsa.handle, "snd_pcm_close", alsa.close) &&
      Find(alsa.handle, "snd_strerror", alsa.strerror))
    return {};
  std::string error = std::string("cannot load the ALSA library: ") + dlerror();
  if (alsa.handle) dlclose(alsa.handle);
  alsa.handle = nullptr;
  return core::Fail(std::move(error));
}

class AlsaSpeaker : public Speaker {
 public:
  AlsaSpeaker(const AlsaLibrary& alsa, snd_pcm_t* pcm) : alsa_(alsa), pcm_(pcm), player_([this] { Play(); }) {}
  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    player_.join();
    alsa_.close(pcm_);
    dlclose(alsa_.handle);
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
        if (running) alsa_.drop(pcm_);  // the note ends now, not when the buffer runs dry
        running = false;
        changed_.wait(lock);
        continue;
      }
      const unsigned hertz = hertz_;
      if (note != note_) phase = 0;
      note = note_;
      lock.unlock();
      if (!running) alsa_.prepare(pcm_);
      running = true;
      const double step = 2 * std::numbers::pi * hertz / kSampleRate;
      for (int16_t& sample : chunk) {
        sample = static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
        phase = std::fmod(phase + step, 2 * std::numbers::pi);
      }
      snd_pcm_sframes_t n = alsa_.writei(pcm_, chunk.data(), chunk.size());
      if (n < 0) alsa_.recover(pcm_, static_cast<int>(n), 1);
      lock.lock();
    }
    if (running) alsa_.drop(pcm_);
  }

  AlsaLibrary alsa_;
  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned hertz_ = 0;
  uint64_t note_ = 0;
  bool stop_ = false;
  std::thread player_;  // last: starts once the rest is set up
};

}  // namespace

MadeSpeaker MakeAlsaSpeaker(const std::string& device) {
  const std::string name = device.empty() ? "default" : device;
  AlsaLibrary alsa;
  if (core::Result<void> loaded = LoadAlsa(alsa); !loaded) return core::Fail(loaded.error());
  snd_pcm_t* pcm = nullptr;
  int rc = alsa.open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (rc == 0)
    rc = alsa.setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                        kLatencyMicroseconds);
  if (rc < 0) {
    if (pcm) alsa.close(pcm);
    std::string error = "cannot play on sound device " + name + ": " + alsa.strerror(rc);
    dlclose(alsa.handle);
    return core::Fail(std::move(error));
  }
  return std::unique_ptr<Speaker>(std::make_unique<AlsaSpeaker>(alsa, pcm));
}

}  // namespace platform
