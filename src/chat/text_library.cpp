#include "chat/chat_session.h"

void LoadLibrary() {}
void FreeLibrary() {}
Expansion ExpandAbbreviation(const WindowLine&, uint8_t, ChatSide) { return {}; }
