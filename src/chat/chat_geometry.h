#pragma once
// Where a chat window lies on the screen: its columns and rows, the limits a
// window must keep, and the two windows of the default layout.
#include <array>
#include <cstdint>

#include "chat/chat_window.h"

namespace chat {

struct Geometry {
  uint8_t left, right, top, bottom;
  bool operator==(const Geometry&) const = default;
};

// Inside columns 1..80 and rows 1..60, left not right of right, top not
// below bottom: a window the line buffers can hold.
[[nodiscard]] bool GeometryWithinLimits(const Geometry& g);
[[nodiscard]] Geometry GeometryOf(const ChatWindow& window);
void SetGeometry(ChatWindow& window, const Geometry& g);

[[nodiscard]] uint8_t ChatScreenLines();  // screenLines kept within 23..60
// The blue row between the default windows that lie one above the other.
[[nodiscard]] uint8_t SeparatorRow();
// The default layout's sysop and caller windows, one above the other or side
// by side.
[[nodiscard]] std::array<Geometry, 2> DefaultGeometry(bool verticalSplit);

}  // namespace chat
