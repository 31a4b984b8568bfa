/*
 * Works out window rectangles in screen columns and rows counted from 1, both edges included. The
 * default windows follow the caller's screen height, leaving row 1 and the last line free.
 */
#include "chat/chat_geometry.h"

#include <algorithm>

#include "records/caller_info.h"

namespace chat {

bool GeometryWithinLimits(const Geometry& g) {
  return g.left >= 1 && g.left <= g.right && g.right <= 80 && g.top >= 1 && g.top <= g.bottom &&
         g.bottom <= kChatRows;
}

Geometry GeometryOf(const ChatWindow& window) {
  return {window.left, window.right, window.top, window.bottom};
}

void SetGeometry(ChatWindow& window, const Geometry& g) {
  window.left = g.left;
  window.right = g.right;
  window.top = g.top;
  window.bottom = g.bottom;
}

uint8_t ChatScreenLines() {
  return static_cast<uint8_t>(std::clamp<int>(records::callerInfo.screenLines, 23, kChatRows));
}

// With 25 lines this is (25 - 1) / 2 + 1 = 13.
uint8_t SeparatorRow() { return static_cast<uint8_t>((ChatScreenLines() - 1) / 2 + 1); }

// With 25 lines, stacked windows take rows 2..12 and 14..24; side by side, both take 2..24 with
// columns 40 and 41 between them.
std::array<Geometry, 2> DefaultGeometry(bool verticalSplit) {
  const uint8_t lines = ChatScreenLines();
  const uint8_t last = static_cast<uint8_t>(lines - 1);
  if (verticalSplit) return {Geometry{1, 39, 2, last}, Geometry{42, 80, 2, last}};
  const uint8_t separator = SeparatorRow();
  return {Geometry{1, 80, 2, static_cast<uint8_t>(separator - 1)},
          Geometry{1, 80, static_cast<uint8_t>(separator + 1), last}};
}

}  // namespace chat
