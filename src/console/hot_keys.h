#pragma once
// The sysop's hot-keys: GetKey hands the scan code of an extended local key
// to the service the session installs, as the actions belong to the
// features above the console.
#include <cstdint>

using HotKeyService = void (*)(uint8_t scanCode);

void SetHotKeyService(HotKeyService service);
// Runs the installed service; nothing when there is none.
void ServeHotKey(uint8_t scanCode);
