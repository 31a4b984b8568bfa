/*
 * Chooses the texts and answer keys of the run. The built-in table goes in first; FindLanguage
 * then settles the wanted name and tries a file of that name, the names the files give themselves,
 * and at last the default language. Files are decoded into a separate table that replaces the
 * built-in one only on success.
 */
#include "session/language.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "records/session_info.h"
#include "session/language_file.h"

namespace session {

namespace {

constexpr std::string_view kDefaultLanguage = "KALVOR";
constexpr std::size_t kDirectLoadLength = 8;

// Loads homeDir + name + ".KVL" into `table`. A missing file is silent; a
// file too short for the texts or the keys is reported.
bool LoadLanguageFile(console::DoorConsole& door, std::string_view name, records::LanguageTable& table) {
  platform::FileReader file;
  if (!file.Open(*door.host.files, records::sessionInfo.homeDir.str() + std::string(name) + ".KVL")) return false;
  std::string texts(kLanguageTextBytes, '\0');
  std::string keys(table.answerKeys.size(), '\0');
  // Both blocks are read in full before anything is decoded, so a short file leaves the table as
  // it was.
  if (file.Read(texts.data(), texts.size()) != texts.size() || !file.Seek(kLanguageKeysOffset) ||
      file.Read(keys.data(), keys.size()) != keys.size()) {
    ReportError(door, "Error reading language (" + std::string(name) + ")");
    return false;
  }
  DecodeLanguageTexts(texts, table);
  DecodeLanguageKeys(keys, table);
  // Text 0 ends in a backslash whatever the file holds: "ABC" becomes "ABC\", and an empty text
  // becomes "\".
  if (table.texts[0].empty() || table.texts[0].back() != '\\') table.texts[0] += '\\';
  return true;
}

std::string FirstLineOf(const platform::Files& files, std::string_view path) {
  platform::FileReader file;
  std::string line;
  if (file.Open(files, path)) file.ReadLine(line);
  return line;
}

// The language files in homeDir, in directory order, until one calls itself
// by the wanted name. A file that does not load never counts as a match.
bool SearchLanguageFiles(console::DoorConsole& door, std::string_view wanted, records::LanguageTable& table) {
  std::string upperWanted = core::UpperText(wanted);
  for (const std::string& fileName : door.host.files->SearchDirectory(records::sessionInfo.homeDir, "*.KVL")) {
    // Drops the four characters of ".KVL", which LoadLanguageFile adds again.
    std::string name = fileName.substr(0, fileName.size() - 4);
    if (!LoadLanguageFile(door, name, table)) {
      table.texts[34].clear();
      continue;
    }
    // Text 34 is the name a language gives itself; both sides are in upper case, so letter case
    // does not matter.
    if (UpperText(table.texts[34]) == upperWanted) return true;
  }
  return false;
}

bool FindLanguage(console::DoorConsole& door, records::LanguageTable& table) {
  // A reference: the name found here, cut at its first dot, stays in sessionInfo. A name already
  // set there goes before the first line of CHATLANG.
  core::Text<255>& name = records::sessionInfo.languageName;
  if (name.empty()) name = FirstLineOf(*door.host.files, "CHATLANG.");
  if (name.empty()) name = kDefaultLanguage;
  std::size_t dot = name.view().find('.');
  if (dot != std::string_view::npos) name.erase(dot);
  // A name over eight characters is not tried as a file name, only searched for among the names
  // inside the files.
  if (name.size() <= kDirectLoadLength && LoadLanguageFile(door, name, table)) return true;
  if (SearchLanguageFiles(door, name, table)) return true;
  // When the default itself was wanted, it has already been tried and is not loaded again.
  return name != kDefaultLanguage && LoadLanguageFile(door, kDefaultLanguage, table);
}

}  // namespace

void LoadBuiltInTextsIntoLanguageTable() { records::languageTable = BuiltInLanguageTable(); }

bool ChooseLanguageIntoLanguageTable(console::DoorConsole& door) {
  LoadBuiltInTextsIntoLanguageTable();
  // A search without a match can leave another language's texts in this table, so it is copied
  // only after FindLanguage succeeds.
  records::LanguageTable loaded;
  if (!FindLanguage(door, loaded)) return false;
  records::languageTable = loaded;
  return true;
}

}  // namespace session
