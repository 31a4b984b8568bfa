#include "external/sysop_actions.h"

void HangUp() {}
void ChangeSecurity() {}
