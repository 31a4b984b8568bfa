#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

struct DoorConsole;

// What a discard of the caller's typed-ahead input takes at most: about one
// read of the line, so a caller who keeps sending never holds the door there.
constexpr std::size_t kMaxDiscardedInput = 4096;

[[nodiscard]] bool OpenLink(DoorConsole& door);
void CheckCarrier(DoorConsole& door);
void SendByte(DoorConsole& door, uint8_t b);
// The same for a run of bytes: one carrier test, one append.
void SendBytes(DoorConsole& door, std::string_view bytes);
[[nodiscard]] bool ByteWaiting(DoorConsole& door);
// Whether bytes of the line's last read wait still (taken without a look at
// the line).
[[nodiscard]] bool CallerInputBuffered(DoorConsole& door);
uint8_t ReceiveByte(DoorConsole& door);
void DropDtr(DoorConsole& door);
[[nodiscard]] bool CarrierPresent(DoorConsole& door);        // the port status's DCD bit (for HangUp)
[[noreturn]] void CarrierLost(DoorConsole& door);
// For the door's timed pauses: sends what is buffered and polls the line, so
// a caller who hangs up meanwhile ends the door (what waits stays waiting).
void WatchLine(DoorConsole& door);

}  // namespace console
