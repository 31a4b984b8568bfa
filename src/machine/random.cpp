#include "machine/random.h"

// A linear congruential generator: state × 134775813 + 1 modulo 2^32. It
// keeps nothing but its state, so the build's text encoder can use it too.
namespace {
uint32_t state = 0;
}  // namespace

void SetRandomState(uint32_t s) { state = s; }
uint32_t RandomState() { return state; }

uint16_t RandomBelow(uint16_t m) {
  state = state * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(state) * m) >> 32);
}
