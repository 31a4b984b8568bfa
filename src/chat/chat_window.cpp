/*
 * Keeps a window's text in lines indexed by screen column: FreshLine and EmptyWindow put the
 * margin in, ShownText takes it off again.
 */
#include "chat/chat_window.h"

#include <string_view>

namespace chat {

std::string FreshLine(const ChatWindow& window) { return std::string(window.left - 1, '\0'); }

void EmptyWindow(ChatWindow& window) {
  for (WindowLine& line : window.lines) line = FreshLine(window);
  window.currentRow = window.top;
}

std::string ShownText(const ChatWindow& window, int row) {
  if (row < 1 || row > kChatRows) return {};
  std::string_view text = window.lines[row].view();
  // A line of margin only, such as 41 characters for left 42, shows nothing.
  if (text.size() < window.left) return {};
  text.remove_prefix(window.left - 1);
  return std::string(text.substr(0, text.find('\r')));
}

void FillColourTable(ColourTable& colours, uint8_t value) { colours.fill(value); }

}  // namespace chat
