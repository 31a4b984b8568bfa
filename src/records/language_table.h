#pragma once
#include <array>
#include <cstdint>

#include "core/text.h"

namespace records {

constexpr int kTextCount = 35;

// Entry 0 is textDir; answer keys: 0 yes, 1 no, then C E I L D S A.
struct LanguageTable {
  std::array<core::Text<80>, kTextCount> texts;
  std::array<char, 9> answerKeys{};
};

extern LanguageTable languageTable;

}  // namespace records
