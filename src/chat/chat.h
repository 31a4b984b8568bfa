#pragma once

void RunChat(bool windowChatAllowed);
