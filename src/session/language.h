#pragma once
// The language table of the run: the built-in texts, or a language file.
#include "records/language_table.h"

const LanguageTable& BuiltInLanguageTable();
void LoadBuiltInTexts();
bool ChooseLanguage();          // start-up: built-in table, then a language file
