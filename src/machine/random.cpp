/*
 * Steps the state, then scales it below m; zero gives zero.
 */
#include "machine/random.h"

namespace platform {

uint16_t Random::Below(uint16_t m) {
  state_ = state_ * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(state_) * m) >> 32);
}

}  // namespace platform
