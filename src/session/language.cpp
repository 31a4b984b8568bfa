#include "session/language.h"

void LoadBuiltInTexts() {}
bool ChooseLanguage() { return false; }
void showText(uint16_t, bool) {}
