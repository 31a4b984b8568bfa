#include "chat/zmodem_trigger.h"

#include <string>

namespace chat {

namespace {

// ZDLE, then the hex-header marker and frame type 00 of ZRQINIT: how a Zmodem
// sender opens a transfer.
constexpr std::string_view kZmodemTrigger = "\x18" "B00";

}  // namespace

bool ZmodemTriggered(TriggerWindow& window, uint8_t callerByte, bool autoReceive) {
  std::string shifted(window.view().substr(1));
  shifted += static_cast<char>(callerByte);
  window = shifted;
  if (window != kZmodemTrigger || !autoReceive) return false;
  window = kEmptyTrigger;
  return true;
}

}  // namespace chat
