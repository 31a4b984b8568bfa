#pragma once
#include <cstdint>
#include <string>
#include <string_view>

bool ShowDisplayFile(std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy = nullptr);
uint8_t WaitForKeyIn(std::string_view keys);
