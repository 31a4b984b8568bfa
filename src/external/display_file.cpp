/*
 * Shows nothing and reads no key; callers get fixed results at once.
 */
#include "external/display_file.h"

bool ShowDisplayFile(std::string_view, std::string_view, std::string_view, uint8_t*) { return false; }
void ViewFile() {}
uint8_t WaitForKeyIn(std::string_view) { return 13; }
