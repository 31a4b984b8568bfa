#include "chat/chat.h"

void RunChat(bool) {}
