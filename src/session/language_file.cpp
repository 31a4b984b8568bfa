#include "session/language_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/byte_fields.h"

void DecodeLanguageTexts(std::string_view block, LanguageTable& table) {
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    if (at >= block.size()) break;
    table.texts[n] = PascalStringAt(block, at, kLanguageEntrySize - 1);
  }
}

void DecodeLanguageKeys(std::string_view keys, LanguageTable& table) {
  for (std::size_t i = 0; i < table.answerKeys.size() && i < keys.size(); ++i) table.answerKeys[i] = keys[i];
}

std::string EncodeLanguageFile(const LanguageTable& table) {
  std::string file(kLanguageFileSize, '\0');
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    PutPascalString(file, at, kLanguageEntrySize - 1, table.texts[n].view());
  }
  std::copy(table.answerKeys.begin(), table.answerKeys.end(), file.begin() + kLanguageKeysOffset);
  return file;
}
