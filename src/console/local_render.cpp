#include "console/local_render.h"

void LocalRender(std::string_view) {}
void ControlCode(uint8_t) {}
std::string ExpandMacros(std::string_view t) { return std::string(t); }
void ResetLocalRender() {}
