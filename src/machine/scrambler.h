#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string Unscramble(std::string_view stored, int32_t key);
std::string Scramble(std::string_view plain, int32_t key);   // the build's encoder

}  // namespace platform
