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
