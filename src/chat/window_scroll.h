#pragma once
// Scrolling and clearing a chat window on both screens.
#include "chat/chat_window.h"

struct DoorConsole;

void ScrollWindow(DoorConsole& door, ChatWindow& window, bool draw);
void ClearWindow(DoorConsole& door, ChatWindow& window);
