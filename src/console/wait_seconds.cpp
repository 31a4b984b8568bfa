#include "console/input.h"

void WaitSeconds(uint8_t) {}
