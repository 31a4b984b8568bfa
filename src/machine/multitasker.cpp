#include "machine/multitasker.h"

uint8_t environmentCode = 0;
uint8_t DetectMultitasker(MultitaskerProbes&) { return 0; }
void DetectMultitasker() {}
void ReleaseTimeSlice() {}
