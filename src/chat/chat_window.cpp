#include "chat/chat_window.h"

void SetCharColour(const ColourTable&, uint8_t) {}
void WriteColoured(const ColourTable&, std::string_view) {}
void WriteColouredLine(const ColourTable&, std::string_view) {}
void TypeChar(ChatWindow&, uint8_t, bool) {}
void ScrollWindow(ChatWindow&, bool) {}
void WrapWord(ChatWindow&, bool) {}
void ClearWindow(ChatWindow&) {}
void EmptyWindow(ChatWindow&) {}
std::string ShownText(const ChatWindow&, int) { return {}; }
void FillColourTable(ColourTable& colours, uint8_t value) { colours.fill(value); }
WindowLine NextRow(ChatWindow&, bool, bool) { return {}; }
