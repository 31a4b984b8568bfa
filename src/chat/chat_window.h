#pragma once
// One chat window: line buffers whose positions are screen columns, and the
// colour table of its characters.
#include <array>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace chat {

constexpr int kChatRows = 60;
using ColourTable = std::array<uint8_t, 256>;  // entry c for character c (1..255)
// Escape is never typed: its entry holds the window's default colours.
constexpr uint8_t kDefaultEntry = 27;
constexpr uint8_t kSysopColour = 14;    // the default layout's: yellow on black
constexpr uint8_t kCallerColour = 11;   // light cyan on black
using WindowLine = core::Text<81>;

enum class ChatSide : uint8_t { sysop = 1, caller = 2 };

struct ChatWindow {
  uint8_t left = 1, right = 80, top = 1, bottom = 1;
  std::array<WindowLine, kChatRows + 1> lines;  // lines[r] holds screen row r
  uint8_t currentRow = 1;
  ColourTable colours{};
  ChatSide side = ChatSide::sysop;
};

// A line with nothing typed: the window's margin, left - 1 NULs.
[[nodiscard]] std::string FreshLine(const ChatWindow& window);
// Every line fresh, typing on the top row.
void EmptyWindow(ChatWindow& window);
// What row `row` shows inside the window: its text after the margin, up to a
// hard line end.
[[nodiscard]] std::string ShownText(const ChatWindow& window, int row);
void FillColourTable(ColourTable& colours, uint8_t value);

}  // namespace chat
