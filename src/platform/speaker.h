#pragma once

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(unsigned hertz) = 0;  // start (or change) a tone
  virtual void Off() = 0;                 // silence
};
