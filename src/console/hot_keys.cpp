/*
 * Holds one callback and hands it scan codes while it is set.
 */
#include "console/hot_keys.h"

namespace {
HotKeyService installed = nullptr;
}  // namespace

void SetHotKeyService(HotKeyService service) { installed = service; }

void ServeHotKey(uint8_t scanCode) {
  if (installed) installed(scanCode);
}
