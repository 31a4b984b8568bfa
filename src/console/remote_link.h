#pragma once
#include <cstdint>

bool OpenLink();
void CheckCarrier();
void SendByte(uint8_t b);
bool ByteWaiting();
uint8_t ReceiveByte();
void DropDtr();
bool CarrierPresent();        // the port status's DCD bit (for HangUp)
[[noreturn]] void CarrierLost();
// For the door's timed pauses: sends what is buffered and polls the line, so
// a caller who hangs up meanwhile ends the door (what waits stays waiting).
void WatchLine();
