#pragma once
// The text engine of one chat window: line buffers whose positions are screen
// columns, typing on both screens, word wrap, scrolling and per-character
// colours.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace console { struct DoorConsole; }

namespace chat {

struct ChatSession;

constexpr int kChatRows = 60;
using ColourTable = std::array<uint8_t, 256>;  // entry c for character c (1..255)
using WindowLine = core::Text<81>;

enum class ChatSide : uint8_t { sysop = 1, caller = 2 };

struct ChatWindow {
  uint8_t left = 1, right = 80, top = 1, bottom = 1;
  std::array<WindowLine, kChatRows + 1> lines;  // lines[r] holds screen row r
  uint8_t currentRow = 1;
  ColourTable colours{};
  ChatSide side = ChatSide::sysop;
};

void SetCharColour(console::DoorConsole& door, const ColourTable& colours, uint8_t c);
void WriteColoured(console::DoorConsole& door, const ColourTable& colours, std::string_view text);
void WriteColouredLine(console::DoorConsole& door, const ColourTable& colours, std::string_view text);
void TypeChar(console::DoorConsole& door, ChatSession& chat, ChatWindow& window, uint8_t c, bool nested);
// Moves typing from a finished row to the next one (scrolling on the bottom
// row), wrapping the unfinished word when asked; gives the finished line as it
// stands afterwards, for the chat log.
WindowLine NextRow(console::DoorConsole& door, ChatWindow& window, bool draw, bool wrap);
void EmptyWindow(ChatWindow& window);
std::string ShownText(const ChatWindow& window, int row);
void FillColourTable(ColourTable& colours, uint8_t value);

}  // namespace chat
