#pragma once
// The layout file of a screen set (KALVOR<n>.SCR, 2048 bytes): the two
// windows, their colour tables and the clock fields, at fixed offsets.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chat/chat_session.h"

namespace chat {

constexpr std::size_t kScreenLayoutSize = 2048;

struct ScreenLayout {
  Geometry sysopWindow{};
  Geometry callerWindow{};
  ColourTable sysopColours{};
  ColourTable callerColours{};
  std::array<ClockField, 6> clockFields{};  // in ClockFieldIndex order
};

// Inside columns 1..80 and rows 1..60, left not right of right, top not
// below bottom: a window the line buffers can hold.
[[nodiscard]] bool GeometryWithinLimits(const Geometry& g);

// Nothing unless the record is exactly kScreenLayoutSize bytes.
[[nodiscard]] std::optional<ScreenLayout> DecodeScreenLayout(std::string_view bytes);
std::string EncodeScreenLayout(const ScreenLayout& layout);

}  // namespace chat
