/*
 * Builds blocking waits on KeyWaiting and GetKey, giving up the time slice while neither side has
 * typed.
 */
#include "console/keys/key_waits.h"

#include <cstddef>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/remote_link.h"
#include "core/formatters.h"
#include "machine/multitasker.h"

namespace console {

bool KeyInSet(std::string_view keys, uint8_t key) { return keys.find(static_cast<char>(key)) != std::string_view::npos; }

uint8_t UpperKey(uint8_t key) { return static_cast<uint8_t>(core::UpperLetter(static_cast<char>(key))); }

void DiscardWaitingKeys(DoorConsole& door) {
  // The limit ends the loop even when a caller sends without pause.
  for (std::size_t n = 0; n < kMaxDiscardedInput && KeyWaiting(door); ++n) GetKey(door);
}

uint8_t WaitForAnyKey(DoorConsole& door) {
  while (!KeyWaiting(door)) platform::ReleaseTimeSlice(door.host);
  // A served hot-key ends this wait too, with 255.
  return GetKey(door);
}

uint8_t WaitForKeyIn(DoorConsole& door, std::string_view keys) {
  // GetKey also gives 255 for a served hot-key, so keys must not hold 255.
  uint8_t key = 255;
  do {
    if (KeyWaiting(door))
      key = UpperKey(GetKey(door));
    else
      platform::ReleaseTimeSlice(door.host);
  } while (!KeyInSet(keys, key));
  return key;
}

}  // namespace console
