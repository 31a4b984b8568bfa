#include "session/chat_config.h"

void ReadConfiguration() {}
void ChooseGreetingLine() {}
