#pragma once
// The watch both chats keep for a caller's Zmodem upload: a window of the
// caller's last four bytes.
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace chat {

using TriggerWindow = core::Text<4>;
inline constexpr std::string_view kEmptyTrigger = "    ";

// Takes a caller's byte into the trigger window. True when the window now
// holds the start of a Zmodem upload and automatic receive is on; the window
// is then blank again.
[[nodiscard]] bool ZmodemTriggered(TriggerWindow& window, uint8_t callerByte, bool autoReceive);

}  // namespace chat
