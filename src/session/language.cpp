#include "session/language.h"

#include <string>

#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/formatters.h"
#include "console/status_line.h"
#include "external/display_file.h"
#include "platform/files.h"
#include "session/language_file.h"
#include "session/session_info.h"

namespace {

constexpr std::string_view kDefaultLanguage = "KALVOR";
constexpr std::size_t kDirectLoadLength = 8;
constexpr uint8_t kNoStatusArea = 10;

// Loads homeDir + name + ".KVL" into `table`. A missing file is silent; a
// file too short for the texts or the keys is reported.
bool LoadLanguageFile(std::string_view name, LanguageTable& table) {
  FileReader file;
  if (file.Open(sessionInfo.homeDir.str() + std::string(name) + ".KVL") != kDosOk) return false;
  std::string texts(kLanguageTextBytes, '\0');
  std::string keys(table.answerKeys.size(), '\0');
  if (file.Read(texts.data(), texts.size()) != texts.size() || !file.Seek(kLanguageKeysOffset) ||
      file.Read(keys.data(), keys.size()) != keys.size()) {
    ReportError("Error reading language (" + std::string(name) + ")");
    return false;
  }
  DecodeLanguageTexts(texts, table);
  DecodeLanguageKeys(keys, table);
  if (table.texts[0].empty() || table.texts[0].back() != '\\') table.texts[0] += '\\';
  return true;
}

std::string FirstLineOf(std::string_view path) {
  FileReader file;
  std::string line;
  if (file.Open(path) == kDosOk) file.ReadLine(line);
  return line;
}

// The language files in homeDir, in directory order, until one calls itself
// by the wanted name. A file that does not load never counts as a match.
bool SearchLanguageFiles(std::string_view wanted, LanguageTable& table) {
  std::string upperWanted = UpperText(wanted);
  for (const std::string& fileName : SearchDirectory(sessionInfo.homeDir, "*.KVL")) {
    std::string name = fileName.substr(0, fileName.size() - 4);
    if (!LoadLanguageFile(name, table)) {
      table.texts[34].clear();
      continue;
    }
    if (UpperText(table.texts[34]) == upperWanted) return true;
  }
  return false;
}

bool FindLanguage(LanguageTable& table) {
  Text<255>& name = sessionInfo.languageName;
  if (name.empty()) name = FirstLineOf("CHATLANG.");
  if (name.empty()) name = kDefaultLanguage;
  std::size_t dot = name.view().find('.');
  if (dot != std::string_view::npos) name.erase(dot);
  if (name.size() <= kDirectLoadLength && LoadLanguageFile(name, table)) return true;
  if (SearchLanguageFiles(name, table)) return true;
  return name != kDefaultLanguage && LoadLanguageFile(kDefaultLanguage, table);
}

void ShowTextFile(std::string_view fileName) {
  std::string path = languageTable.texts[0].str() + std::string(fileName);
  uint8_t savedPage = status.statusPage;
  status.statusPage = kNoStatusArea;
  LocalScreen().SetWindow(1, 1, console.screenColumns, console.screenRows);
  if (ShowDisplayFile(path, "", "")) textShownFromFile = true;
  status.statusPage = savedPage;
  DrawStatusLine();
}

}  // namespace

void LoadBuiltInTexts() { languageTable = BuiltInLanguageTable(); }

bool ChooseLanguage() {
  LoadBuiltInTexts();
  LanguageTable loaded;
  if (!FindLanguage(loaded)) return false;
  languageTable = loaded;
  return true;
}

void showText(uint16_t n, bool withLineEnd) {
  if (n >= languageTable.texts.size()) return;
  std::string_view text = languageTable.texts[n].view();
  if (!text.empty() && text.front() == '@') {
    ShowTextFile(text.substr(1));
    return;
  }
  textShownFromFile = false;
  if (withLineEnd)
    PutMarkedLine(text);
  else
    PutMarked(text);
}
