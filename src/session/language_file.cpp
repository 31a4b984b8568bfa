#include "session/language_file.h"

#include <algorithm>
#include <cstdint>

#include "core/formatters.h"
#include "core/byte_fields.h"

namespace session {

void DecodeLanguageTexts(std::string_view block, records::LanguageTable& table) {
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    if (at >= block.size()) break;
    table.texts[n] = core::PascalStringAt(block, at, kLanguageEntrySize - 1);
  }
}

// The door compares the caller's keys in upper case, so a file's keys are
// taken in upper case too: lower-case ones would make every question
// unanswerable.
void DecodeLanguageKeys(std::string_view keys, records::LanguageTable& table) {
  const std::string upper = core::UpperText(keys.substr(0, std::min(keys.size(), table.answerKeys.size())));
  std::copy(upper.begin(), upper.end(), table.answerKeys.begin());
}

std::string EncodeLanguageFile(const records::LanguageTable& table) {
  std::string file(kLanguageFileSize, '\0');
  for (std::size_t n = 0; n < table.texts.size(); ++n) {
    std::size_t at = n * kLanguageEntrySize;
    core::PutPascalString(file, at, kLanguageEntrySize - 1, table.texts[n].view());
  }
  std::copy(table.answerKeys.begin(), table.answerKeys.end(), file.begin() + kLanguageKeysOffset);
  return file;
}

}  // namespace session
