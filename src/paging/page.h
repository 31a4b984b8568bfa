#pragma once

void pageSysop();
bool sysopAvailable();
void offerMessage();
