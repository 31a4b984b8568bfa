#pragma once
// A language file (name.KVL): the 35 texts, each a length byte and 80 text
// bytes, from offset 0, and the nine answer keys at offset 8100.
#include <string>
#include <string_view>

#include "records/language_table.h"

namespace session {

constexpr std::size_t kLanguageEntrySize = 81;
constexpr std::size_t kLanguageTextBytes = records::kTextCount * kLanguageEntrySize;  // 2835
constexpr std::size_t kLanguageKeysOffset = 8100;
constexpr std::size_t kLanguageFileSize = kLanguageKeysOffset + 9;           // 8109

// Texts from a block of kLanguageTextBytes; a length byte above 80 counts
// as 80.
void DecodeLanguageTexts(std::string_view block, records::LanguageTable& table);
void DecodeLanguageKeys(std::string_view keys, records::LanguageTable& table);
// A whole file of kLanguageFileSize bytes, unused bytes zero.
std::string EncodeLanguageFile(const records::LanguageTable& table);

}  // namespace session
