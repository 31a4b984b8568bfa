#pragma once
#include <algorithm>

namespace platform {

// What ReleaseTimeSlice does on this host: sleep until the line, the console
// or a signal has something for the door, or until the next deadline.
class Idle {
 public:
  static constexpr int kNoDeadline = -1;
  virtual ~Idle() = default;
  // maxMilliseconds, on the door's clock, is the waiting loop's own deadline
  // (kNoDeadline: none). The next minute of the clock (the status line, the
  // chat's clock) and the console's own deadlines end the wait as well.
  virtual void Wait(int maxMilliseconds) = 0;
};

// The nearer of two deadlines in milliseconds, Idle::kNoDeadline for none.
inline int NearerDeadline(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace platform
