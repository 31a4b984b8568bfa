#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct DoorConsole;

bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy = nullptr);
uint8_t WaitForKeyIn(DoorConsole& door, std::string_view keys);
