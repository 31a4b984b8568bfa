#pragma once
#include <array>
#include <cstdint>

#include "platform/text.h"

constexpr int kTextCount = 35;

struct LanguageTable {
  std::array<Text<80>, kTextCount> texts;
  std::array<char, 9> answerKeys{};
};

extern LanguageTable languageTable;
extern bool textShownFromFile;

// Entry 0 is textDir; answer keys: 0 yes, 1 no, then C E I L D S A.
const LanguageTable& BuiltInLanguageTable();
void LoadBuiltInTexts();
bool ChooseLanguage();          // start-up: built-in table, then a language file
void showText(uint16_t n, bool withLineEnd);
