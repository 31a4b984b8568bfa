#pragma once
// The language table of the run: the built-in texts, or a language file.
#include "records/language_table.h"

namespace console { struct DoorConsole; }

namespace session {

const records::LanguageTable& BuiltInLanguageTable();
void LoadBuiltInTextsIntoLanguageTable();
[[nodiscard]] bool ChooseLanguageIntoLanguageTable(console::DoorConsole& door);          // start-up: built-in table, then a language file

}  // namespace session
