#pragma once
#include <cstdint>

// The door's shared pseudo-random generator.
void SetRandomState(uint32_t state);
uint32_t RandomState();
uint16_t RandomBelow(uint16_t m);   // 0 .. m-1
void SeedRandomFromClock();
