/*
 * Converts single characters between code page 437 bytes, Unicode and ASCII, and whole texts
 * between code page 437 and UTF-8. Two fixed tables hold the glyphs outside ASCII; the way back
 * searches one sorted list made from both on first use. Towards UTF-8 a byte is turned into its
 * glyph and encoded; from UTF-8 a character is measured by its lead byte, decoded, then looked up.
 * Input that cannot be converted gives an empty optional or is left out of the text.
 */
#include "core/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace core {

namespace {

// Bytes 00h-1Fh and 7Fh-FFh; 20h-7Eh are ASCII.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Entry 0 is 7Fh, so byte b sits at b - 7Fh: DBh is entry 92, the full block 2588h.
constexpr std::array<char32_t, 129> kHigh = {
    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

using Reverse = std::array<std::pair<char32_t, uint8_t>, 160>;

// The glyphs of 01h-1Fh and 7Fh-FFh sorted by code point, for lookups.
const Reverse& ReverseTable() {
  static const Reverse table = [] {
    Reverse t{};
    size_t n = 0;
    // 00h is left out because its blank already belongs to 20h. The 31 entries from here and the
    // 129 below fill the 160 places exactly.
    for (int b = 1; b < 0x20; ++b) t[n++] = {kLow[b], static_cast<uint8_t>(b)};
    for (int b = 0x7F; b <= 0xFF; ++b) t[n++] = {kHigh[b - 0x7F], static_cast<uint8_t>(b)};
    // Pairs sort by code point first, the order the binary search in UnicodeToCp437 depends on.
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

char Cp437ToAscii(uint8_t c) {
  // 00h-1Fh, then 7Fh-FFh.
  static constexpr char kStandIns[] = " @@*****o0offm#*><|!PS_|^v><--^v^CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?++24!<>###|++++++|+++++++++-++++++++=+++++++++++++#####aBGpSsutFTOd8fen=+><()/~o..vn2* ";
  if (c < 0x20) return kStandIns[c];
  if (c < 0x7F) return static_cast<char>(c);
  // The 20h low entries come first: 80h gives 20h + 1 = 33, which is 'C'.
  return kStandIns[0x20 + c - 0x7F];
}

char32_t Cp437ToUnicode(uint8_t c) {
  if (c < 0x20) return kLow[c];
  if (c < 0x7F) return c;
  return kHigh[c - 0x7F];
}

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Control codes pass through here unchanged, while the symbols a PC shows for them are found in
  // the table: 263Ah gives 01h. A result below 20h can come from either.
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  const Reverse& table = ReverseTable();
  // Byte 0 sorts before each stored byte, so the search lands on the first entry with this code
  // point, if there is one.
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{codePoint, 0});
  if (it == table.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    // The lead byte takes the bits above the low six: E9h becomes C3h A9h.
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

int Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  // 80h-BFh only continue a character, and C0h and C1h could only start overlong forms.
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

std::optional<char32_t> DecodeUtf8(std::string_view character) {
  if (character.empty()) return std::nullopt;
  auto lead = static_cast<uint8_t>(character[0]);
  int length = Utf8Length(lead);
  // The view must hold exactly one character; a cut one or extra bytes behind it are refused.
  if (length == 0 || static_cast<size_t>(length) != character.size()) return std::nullopt;
  if (length == 1) return lead;
  // Keeps the payload bits of the lead byte: masks 1Fh, 0Fh and 07h for lengths 2, 3 and 4. E2h
  // 96h 88h starts with 2, then grows to 96h and 2588h.
  char32_t cp = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto b = static_cast<uint8_t>(character[i]);
    if (!IsUtf8Continuation(b)) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Indexed by length: the lowest value that needs that many bytes, so a smaller one is an
  // overlong form.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

std::string Cp437TextToUtf8(std::string_view text, Cp437Controls controls) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    const bool control = b < 0x20 || b == 0x7F;
    // High bytes never count as controls, so they are converted whatever was asked for.
    if (b >= 0x80) AppendUtf8(out, Cp437ToUnicode(b));
    else if (!control || controls == Cp437Controls::kKept) out.push_back(c);
    else if (controls == Cp437Controls::kBlanked) out.push_back(' ');
    else if (controls == Cp437Controls::kDroppedButTab && b == '\t') out.push_back(c);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t length = Utf8Length(static_cast<uint8_t>(text[i]));
    std::optional<char32_t> cp;
    // A character cut off by the end of the text is not decoded, and its bytes are then dropped
    // one at a time.
    if (length != 0 && i + length <= text.size()) cp = DecodeUtf8(text.substr(i, length));
    if (!cp) {
      ++i;  // resynchronise at the next byte
      continue;
    }
    // A valid character without a byte here is skipped as a whole, since i still moves by its full
    // length.
    if (auto b = UnicodeToCp437(*cp)) out.push_back(static_cast<char>(*b));
    i += length;
  }
  return out;
}

}  // namespace core
