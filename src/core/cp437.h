#pragma once
// Code page 437, the door's character set, against Unicode, and the UTF-8
// the local terminal and the sysop's keyboard speak.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The glyph a PC shows for the byte; 00h shows as a blank, 01h-1Fh as the
// PC's symbols (smileys, card suits, arrows...).
char32_t Cp437ToUnicode(uint8_t c);
// The byte for a character, when code page 437 has it. Code points below 80h
// are themselves.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// An ASCII stand-in for the byte, for a terminal that is not UTF-8: itself
// from 20h to 7Eh, a letter without its accent, + - | for the box lines,
// # for the blocks.
char Cp437ToAscii(uint8_t c);

void AppendUtf8(std::string& out, char32_t codePoint);
// What becomes of the control characters (00h-1Fh and 7Fh) when code page
// 437 text is put in UTF-8.
enum class Cp437Controls : uint8_t {
  kKept,           // as they are: for a terminal or a text file
  kDropped,        // left out: for a value on one line
  kDroppedButTab,  // left out, tab kept: for a mail's body
  kBlanked,        // a blank each, so the text keeps its length
};
// Code page 437 text in UTF-8: printable bytes below 80h as they are, the
// others as their glyphs, the control characters as asked.
std::string Cp437TextToUtf8(std::string_view text, Cp437Controls controls = Cp437Controls::kKept);
// Bytes in one UTF-8 character started by lead: 1 to 4, 0 when lead cannot
// start one (a continuation byte, C0h, C1h, F5h-FFh).
int Utf8Length(uint8_t lead);
bool IsUtf8Continuation(uint8_t b);
// One whole UTF-8 character; nothing for overlong forms, surrogates and
// values past 10FFFFh.
std::optional<char32_t> DecodeUtf8(std::string_view character);
// UTF-8 text as code page 437; invalid bytes and characters the code page
// lacks are dropped.
std::string Utf8ToCp437(std::string_view text);

}  // namespace core
