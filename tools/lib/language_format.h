#pragma once
// A language table as a text file for the sysop: "NN = text" lines with the
// markup bytes written as readable escapes, and "keys = YNCEILDSA".
#include <string>
#include <string_view>
#include <vector>

#include "lib/setting_lines.h"
#include "session/language.h"

namespace tools {

struct LanguageText {
  records::LanguageTable table;    // texts left out are empty; keys YNCEILDSA
  std::vector<LineError> errors;   // empty when the text is good
};
LanguageText ParseLanguageText(std::string_view text);
std::string FormatLanguageText(const records::LanguageTable& table);

// One text's bytes from its escaped form, or an error message.
struct DecodedText {
  std::string bytes;
  std::string error;
};
DecodedText DecodeTextEscapes(std::string_view text);
std::string EncodeTextEscapes(std::string_view bytes);

}  // namespace tools
