#pragma once
#include <cstdint>

namespace platform {

// A linear congruential generator: state × 134775813 + 1 modulo 2^32. It
// keeps nothing but its state, so the build's text encoder can use it too.
class Random {
 public:
  explicit Random(uint32_t state = 0) : state_(state) {}
  [[nodiscard]] uint16_t Below(uint16_t m);   // 0 .. m-1
  [[nodiscard]] uint32_t State() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace platform
