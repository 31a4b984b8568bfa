/*
 * Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 text. The
 * single-byte mapping is tried in both directions and against sample glyphs, then strings are
 * converted each way, broken UTF-8 included. The tests share no state, and the table-driven ones
 * put the failing input or mode into the message.
 */
#include "core/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, EveryByteButNulRoundTripsThroughUnicode) {
  // Byte 0 shares the blank with 20h, and the way back from a blank gives 20h, so 0 cannot
  // round-trip and the loop starts at 1.
  EXPECT_EQ(core::Cp437ToUnicode(0x00), U' ');
  for (int b = 1; b <= 0xFF; ++b) {
    auto back = core::UnicodeToCp437(core::Cp437ToUnicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, GlyphsOfThePc) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {{0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x41, U'A'},
                        {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'}, {0xA4, U'ñ'}, {0xB3, U'│'},
                        {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'},
                        {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(core::Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, Utf8TextBecomesCp437AndTheRestIsDropped) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"h\xC3\xA9llo", "h\x82llo"},          // é
      {"\xE2\x94\x80\xE2\x95\x90", "\xC4\xCD"},  // ─ ═
      {"5\xE2\x82\xAC!", "5!"},              // € is not in the code page
      {"a\xF0\x9F\x98\x80z", "az"},          // nor are emoji
      {"a\xC3", "a"},                        // cut short
      {"\xC0\xAFx", "x"},                    // overlong
      {"\xED\xA0\x80y", "y"},                // surrogate
      {"a\xFF\x80" "b", "ab"},               // no UTF-8 at all
  };
  for (const Case& c : cases) EXPECT_EQ(core::Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, Utf8EncodesAndDecodesEveryLength) {
  for (char32_t cp : {U'A', U'\u00E9', U'\u2500', U'\U0001F600'}) {
    std::string bytes;
    core::AppendUtf8(bytes, cp);
    // The first byte alone must tell the length: the four code points take 1, 2, 3 and 4 bytes.
    EXPECT_EQ(static_cast<size_t>(core::Utf8Length(static_cast<uint8_t>(bytes[0]))), bytes.size());
    EXPECT_EQ(core::DecodeUtf8(bytes), cp);
  }
  EXPECT_EQ(core::DecodeUtf8("\xC3"), std::nullopt);
  EXPECT_EQ(core::DecodeUtf8("\xF4\x90\x80\x80"), std::nullopt);  // past 10FFFFh
}

TEST(Cp437, TextInUtf8TreatsControlCharactersAsAsked) {
  // Kept leaves the control bytes as they are. Blanked puts one space for each: the tab gives one,
  // and 01h, 7Fh, CR and LF give the four after the b.
  const std::string text = "a\tb\x01\x7F\r\n\x82";  // é at the end
  struct Case {
    core::Cp437Controls controls;
    const char* utf8;
  };
  const Case cases[] = {
      {core::Cp437Controls::kKept, "a\tb\x01\x7F\r\n\xC3\xA9"},
      {core::Cp437Controls::kDropped, "ab\xC3\xA9"},
      {core::Cp437Controls::kDroppedButTab, "a\tb\xC3\xA9"},
      {core::Cp437Controls::kBlanked, "a b    \xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437TextToUtf8(text, c.controls), c.utf8) << int(c.controls);
}
