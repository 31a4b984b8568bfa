#include "machine/random.h"

namespace { uint32_t state = 0; }
void SetRandomState(uint32_t s) { state = s; }
uint32_t RandomState() { return state; }
uint16_t RandomBelow(uint16_t) { return 0; }
void SeedRandomFromClock() {}
