#include "paging/page.h"

void pageSysop() {}
bool sysopAvailable() { return true; }
void offerMessage() {}
