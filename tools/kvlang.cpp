// The sysop's tool for language files (NAME.KVL): turns the texts into the
// door's binary file and back, and writes the built-in English texts as a
// starting point for a translation.
#include <iostream>
#include <string>
#include <vector>

#include "session/language_file.h"
#include "session/language_format.h"
#include "tool_io.h"

namespace {

constexpr std::string_view kTool = "kvlang";

constexpr std::string_view kUsage =
    "usage: kvlang text2kvl IN.txt OUT.KVL   make a language file\n"
    "       kvlang kvl2text IN.KVL [OUT.txt] write a language file as text\n"
    "       kvlang builtin [OUT.txt]         write the built-in English texts\n"
    "       kvlang --help\n"
    "Text goes to standard output when OUT.txt is not given. Bad lines are\n"
    "reported as LINE: message, and then nothing is written.\n";

int TextToLanguage(const std::string& in, const std::string& out) {
  auto text = ReadToolInput(kTool, in);
  if (!text) return 1;
  LanguageText parsed = ParseLanguageText(*text);
  if (!parsed.errors.empty()) {
    std::cerr << LineErrorsText(parsed.errors);
    return 1;
  }
  return WriteToolOutput(kTool, out, EncodeLanguageFile(parsed.table)) ? 0 : 1;
}

int LanguageToText(const std::string& in, const std::string& out) {
  auto file = ReadToolInput(kTool, in);
  if (!file) return 1;
  if (file->size() < kLanguageFileSize) {
    std::cerr << kTool << ": " << in << " is no language file (" << file->size() << " bytes, at least "
              << kLanguageFileSize << " expected)\n";
    return 1;
  }
  LanguageTable table;
  DecodeLanguageTexts(std::string_view(*file).substr(0, kLanguageTextBytes), table);
  DecodeLanguageKeys(std::string_view(*file).substr(kLanguageKeysOffset, table.answerKeys.size()), table);
  return WriteToolOutput(kTool, out, FormatLanguageText(table)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 3 && args[0] == "text2kvl") return TextToLanguage(args[1], args[2]);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "kvl2text")
    return LanguageToText(args[1], args.size() == 3 ? args[2] : "");
  if ((args.size() == 1 || args.size() == 2) && args[0] == "builtin")
    return WriteToolOutput(kTool, args.size() == 2 ? args[1] : "", FormatLanguageText(BuiltInLanguageTable())) ? 0
                                                                                                                : 1;
  std::cerr << kUsage;
  return 2;
}
