/*
 * A speaker that ignores tones and tells callers through Sounds() that there is nothing to wait
 * for.
 */
#include "platform/speaker/speaker_none.h"

namespace platform {

namespace {

class NoSpeaker : public Speaker {
 public:
  void Tone(unsigned) override {}
  void Off() override {}
  bool Sounds() const override { return false; }
};

}  // namespace

std::unique_ptr<Speaker> MakeNoSpeaker() { return std::make_unique<NoSpeaker>(); }

}  // namespace platform
