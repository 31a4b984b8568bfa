#include "message/message_editor.h"

// Messages to the sysop are not built yet: the offer leads nowhere.
void messageToSysop(std::string_view, std::string_view, std::string_view, std::string_view) {}
