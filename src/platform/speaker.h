#pragma once

#include <memory>

#include "core/result.h"

namespace platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(unsigned hertz) = 0;  // start (or change) a tone
  virtual void Off() = 0;                 // silence
  // False for a speaker that makes no sound at all (none): nothing needs to
  // wait for its tones.
  virtual bool Sounds() const { return true; }
};

// A speaker made, or why it cannot be.
using MadeSpeaker = core::Result<std::unique_ptr<Speaker>>;

}  // namespace platform
