#pragma once
// Scrolling and clearing a chat window on both screens.
#include "chat/chat_window.h"

namespace console { struct DoorConsole; }

namespace chat {

void ScrollWindow(console::DoorConsole& door, ChatWindow& window, bool draw);
void ClearWindow(console::DoorConsole& door, ChatWindow& window);

}  // namespace chat
