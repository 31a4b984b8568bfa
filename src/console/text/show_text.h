#pragma once
// The texts of the language table on both screens. A text that begins with
// "@" names a display file in textDir, which is shown instead.
#include <cstdint>

namespace console {

struct DoorConsole;

void showText(DoorConsole& door, uint16_t n, bool withLineEnd);
// Whether the text shown last came from a display file.
[[nodiscard]] bool LastTextFromDisplayFile(const DoorConsole& door);

// A notice: on the chat screen in the bottom row, yellow on blue; elsewhere
// a light red line.
void NoticeLine(DoorConsole& door, uint16_t textNumber);

// While it lasts, the window chat's screen is up (notices go to its bottom
// row).
class ChatScreen {
 public:
  explicit ChatScreen(DoorConsole& door);
  ~ChatScreen();
  ChatScreen(const ChatScreen&) = delete;
  ChatScreen& operator=(const ChatScreen&) = delete;

 private:
  DoorConsole& door_;
};

}  // namespace console
