#include "machine/scrambler.h"
#include <string>

std::string Unscramble(std::string_view s, int32_t) { return std::string(s); }
std::string Scramble(std::string_view p, int32_t) { return std::string(p); }
