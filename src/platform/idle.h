#pragma once

// What ReleaseTimeSlice does on this host: wait in poll() on the link and the
// keyboard for at most a few milliseconds.
class Idle {
 public:
  virtual ~Idle() = default;
  virtual void Wait(int maxMilliseconds) = 0;
};
