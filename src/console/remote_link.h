#pragma once
#include <cstdint>
#include <string_view>

bool OpenLink();
void CheckCarrier();
void SendByte(uint8_t b);
// The same for a run of bytes: one carrier test, one append.
void SendBytes(std::string_view bytes);
bool ByteWaiting();
uint8_t ReceiveByte();
void DropDtr();
bool CarrierPresent();        // the port status's DCD bit (for HangUp)
[[noreturn]] void CarrierLost();
// For the door's timed pauses: sends what is buffered and polls the line, so
// a caller who hangs up meanwhile ends the door (what waits stays waiting).
void WatchLine();
