#include "session/switches.h"

void ReadSwitches() {}
void ReadCallerSettings() {}
