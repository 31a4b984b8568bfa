#pragma once
// The language table of the run: the built-in texts, or a language file.
#include "records/language_table.h"

struct DoorConsole;

const LanguageTable& BuiltInLanguageTable();
void LoadBuiltInTexts();
[[nodiscard]] bool ChooseLanguage(DoorConsole& door);          // start-up: built-in table, then a language file
