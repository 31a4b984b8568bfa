#pragma once
// The layout file of a screen set (KALVOR<n>.SCR, 2048 bytes): the two
// windows, their colour tables and the clock fields, at fixed offsets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chat/chat_geometry.h"
#include "chat/chat_window.h"

namespace chat {

constexpr std::size_t kScreenLayoutSize = 2048;

// Where the clock's parts stand in a screen set, and their colours; a field
// at column or row 0 is not drawn.
struct ClockField {
  uint8_t column = 0, row = 0;
  uint8_t foreground = 0, background = 0;
};

enum ClockFieldIndex { clockHour, clockMinute, clockYear, clockMonth, clockDay, clockChatted };

struct ScreenLayout {
  Geometry sysopWindow{};
  Geometry callerWindow{};
  ColourTable sysopColours{};
  ColourTable callerColours{};
  std::array<ClockField, 6> clockFields{};  // in ClockFieldIndex order
};

// Nothing unless the record is exactly kScreenLayoutSize bytes.
[[nodiscard]] std::optional<ScreenLayout> DecodeScreenLayout(std::string_view bytes);
std::string EncodeScreenLayout(const ScreenLayout& layout);

}  // namespace chat
