#include "session/language_file.h"

#include <algorithm>
#include <cstdint>

void DecodeLanguageTexts(std::string_view block, LanguageTable& table) {
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    if (at >= block.size()) break;
    std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(block[at]), kLanguageEntrySize - 1);
    table.texts[n] = block.substr(at + 1, length);
  }
}

void DecodeLanguageKeys(std::string_view keys, LanguageTable& table) {
  for (std::size_t i = 0; i < table.answerKeys.size() && i < keys.size(); ++i) table.answerKeys[i] = keys[i];
}

std::string EncodeLanguageFile(const LanguageTable& table) {
  std::string file(kLanguageFileSize, '\0');
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    std::string_view text = table.texts[n].view();
    file[at] = static_cast<char>(text.size());
    file.replace(at + 1, text.size(), text);
  }
  std::copy(table.answerKeys.begin(), table.answerKeys.end(), file.begin() + kLanguageKeysOffset);
  return file;
}
