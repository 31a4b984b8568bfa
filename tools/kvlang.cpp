// The sysop's tool for language files (NAME.KVL): turns the texts into the
// door's binary file and back, and writes the built-in English texts as a
// starting point for a translation.
#include <iostream>
#include <optional>
#include <string>

#include "lib/language_format.h"
#include "lib/tool_io.h"
#include "session/language_file.h"

namespace {

constexpr std::string_view kTool = "kvlang";

constexpr std::string_view kUsage =
    "usage: kvlang text2kvl IN.txt OUT.KVL   make a language file\n"
    "       kvlang kvl2text IN.KVL [OUT.txt] write a language file as text\n"
    "       kvlang builtin [OUT.txt]         write the built-in English texts\n"
    "       kvlang --help | --version\n"
    "Text goes to standard output when OUT.txt is not given. Bad lines are\n"
    "reported as IN.txt:LINE: message, and then nothing is written.\n";

// Collects the errors of the whole text first and encodes the table only when there are none, so a
// half-parsed translation is never turned into a file.
std::optional<std::string> TextToLanguage(const std::string& in, const std::string& text) {
  tools::LanguageText parsed = tools::ParseLanguageText(text);
  if (!parsed.errors.empty()) {
    std::cerr << LineErrorsText(parsed.errors, in);
    return std::nullopt;
  }
  return session::EncodeLanguageFile(parsed.table);
}

std::optional<std::string> LanguageToText(const std::string& in, const std::string& file) {
  // A file longer than kLanguageFileSize is accepted, since the code below reads only fixed ranges
  // of it. This check must stay ahead of them: substr throws std::out_of_range for an offset past
  // the end and silently shortens a range that runs over it.
  if (file.size() < session::kLanguageFileSize) {
    std::cerr << kTool << ": " << in << " is no language file (" << file.size() << " bytes, at least "
              << session::kLanguageFileSize << " expected)\n";
    return std::nullopt;
  }
  records::LanguageTable table;
  session::DecodeLanguageTexts(std::string_view(file).substr(0, session::kLanguageTextBytes), table);
  // The keys have an offset of their own, and their length is taken from the table's array, so the
  // two cannot drift apart.
  session::DecodeLanguageKeys(std::string_view(file).substr(session::kLanguageKeysOffset, table.answerKeys.size()), table);
  return tools::FormatLanguageText(table);
}

// Both parameters are unused; they are there to give the function the same signature as the other
// two commands. It reads no input and returns no error of its own.
std::optional<std::string> BuiltInTexts(const std::string&, const std::string&) {
  return tools::FormatLanguageText(session::BuiltInLanguageTable());
}

const tools::ToolCommand kCommands[] = {
    {"text2kvl", true, true, TextToLanguage},
    {"kvl2text", true, false, LanguageToText},
    {"builtin", false, false, BuiltInTexts},
};

}  // namespace

int main(int argc, char** argv) { return RunTool(kTool, kUsage, kCommands, argc, argv); }
