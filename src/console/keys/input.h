#pragma once
// Keys of both sides and the key reader's look around (the screen shown,
// the status area drawn when due, through a hook).
#include <cstddef>
#include <cstdint>

#include "console/output/door_console.h"

namespace console {

struct DoorConsole;

void StartInput(DoorConsole& door);            // last minute seen := the clock's minute
[[nodiscard]] bool KeyWaiting(DoorConsole& door);
// For a loop that must not slow down, such as a display between its
// blocks: whether kArrivalLookMs have passed since the last look at the
// keys; a true answer counts as the next look.
constexpr uint64_t kArrivalLookMs = 20;
[[nodiscard]] bool KeyLookDue(DoorConsole& door);
uint8_t GetKey(DoorConsole& door);
// Whether the key GetKey gave last came from the local keyboard.
[[nodiscard]] bool LastKeyLocal(const DoorConsole& door);
// The hot-key service the session installs, and whether GetKey serves it
// (the window chat reads the sysop's extended keys itself).
void SetHotKeyService(DoorConsole& door, HotKeyService service);
void SetHotKeysServed(DoorConsole& door, bool served);
// Reads the scan code that follows a 0 from the local keyboard.
uint8_t ReadExtendedCode(DoorConsole& door);
// The local keyboard, with the keys read ahead first.
[[nodiscard]] bool LocalKeyAvailable(DoorConsole& door);
uint8_t ReadLocalKey(DoorConsole& door);
// Runs while a send to the caller waits for the line to take its output,
// and while a program is relayed to the caller: the screen is shown and the
// sysop's keys are read ahead; the hang-up key is served at once, the others
// wait for the next GetKey (beyond kMaxKeysAhead they are dropped).
constexpr std::size_t kMaxKeysAhead = 64;
void ServeConsoleWhileBusy(DoorConsole& door);
[[nodiscard]] bool LeftShiftDown(DoorConsole& door);
[[nodiscard]] bool RightShiftDown(DoorConsole& door);
[[nodiscard]] bool ScrollLockOn(DoorConsole& door);

}  // namespace console
