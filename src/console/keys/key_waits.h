#pragma once
// Waits for the keys of either side.
#include <cstdint>
#include <string_view>

namespace console {

struct DoorConsole;

// Whether key is one of keys.
[[nodiscard]] bool KeyInSet(std::string_view keys, uint8_t key);
// A key with a to z in capitals.
[[nodiscard]] uint8_t UpperKey(uint8_t key);
// Throws away the keys typed before (at most kMaxDiscardedInput).
void DiscardWaitingKeys(DoorConsole& door);
uint8_t WaitForAnyKey(DoorConsole& door);
// Waits for one of keys (capitals), typed in either case.
uint8_t WaitForKeyIn(DoorConsole& door, std::string_view keys);

}  // namespace console
