#include "machine/scrambler.h"

#include <gtest/gtest.h>

#include "machine/random.h"

namespace {

TEST(Random, StepAndDrawBelow) {
  platform::Random one(1);
  EXPECT_EQ(one.Below(95), 2);  // state 134775814: 134775814 * 95 >> 32
  EXPECT_EQ(one.State(), 134775814u);
  platform::Random last(0xFFFFFFFFu);
  (void)last.Below(10);
  EXPECT_EQ(last.State(), 4160191484u);  // wraps modulo 2^32
  platform::Random any(0x12345678u);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(any.Below(7), 7);
  EXPECT_EQ(any.Below(1), 0);
}

TEST(Scrambler, KnownText) {
  // n = 2, last "B", key 66: seed 2 * 66 / 66 = 2; the first draw below 95
  // is 5, so the pad starts with 37 and "d" (100) turns into "A" (65).
  EXPECT_EQ(platform::Unscramble("d@", 66), "AB");
  EXPECT_EQ(platform::Unscramble("\xE4\xC0", 66), "AB");  // bit 7 is ignored
}

TEST(Scrambler, SeedDividesTowardZero) {
  // Two bytes, last = 43h XOR 2 = "A" (65); seed 2 * -100 / 65 = -3, not -4:
  // the pad starts with 118, which turns 17h into "a" (from -4 it would be
  // 115 and "d").
  EXPECT_EQ(platform::Unscramble("\x17" "C", -100), "aA");
}

TEST(Scrambler, OneByteIsItsOwnLastCharacter) {
  for (int b = 0; b < 256; ++b) {
    if (((b & 0x7F) ^ 1) == 0) continue;
    std::string stored(1, static_cast<char>(b));
    EXPECT_EQ(platform::Unscramble(stored, 12345), std::string(1, static_cast<char>((b & 0x7F) ^ 1)));
  }
  EXPECT_EQ(platform::Unscramble("", 5), "");
}

TEST(Scrambler, RoundTripsWithAnyKey) {
  const std::string texts[] = {"K", "KALVOR", "A sysop chat door for BBS nodes: page, chat, and leave a note",
                               std::string(127, '~'), "\x01\x7F mixed \x1B"};
  const int32_t keys[] = {1, -1, 66, 1958472613, INT32_MIN, INT32_MAX, 0};
  for (const auto& text : texts)
    for (int32_t key : keys) {
      std::string stored = platform::Scramble(text, key);
      ASSERT_EQ(stored.size(), text.size());
      EXPECT_EQ(platform::Unscramble(stored, key), text) << key;
      for (char c : stored) EXPECT_TRUE(static_cast<uint8_t>(c) & 0x80);  // never plain text
    }
}

TEST(Scrambler, FlippingBitSevenChangesNothing) {
  std::string stored = platform::Scramble("Flip me", 777);
  std::string plain = platform::Unscramble(stored, 777);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    std::string flipped = stored;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x80);
    EXPECT_EQ(platform::Unscramble(flipped, 777), plain);
  }
}

TEST(Scrambler, AnotherKeyGivesAnotherTextOfTheSameLength) {
  std::string stored = platform::Scramble("KALVOR", -736291847);
  std::string other = platform::Unscramble(stored, 1958472613);
  EXPECT_EQ(other.size(), 6u);
  EXPECT_NE(other, "KALVOR");
  EXPECT_EQ(other.back(), 'R');  // the last character needs no key
}

TEST(Scrambler, ZeroLastCharacterDoesNotDivideByZero) {
  std::string stored = "\x10\x11\x02";  // last = 02h XOR 3 = 1; fine
  EXPECT_EQ(platform::Unscramble(stored, 9).size(), 3u);
  EXPECT_EQ(platform::Unscramble("\x10\x03", 9).back(), '\x01');
  EXPECT_EQ(platform::Unscramble("\x10\x02", 9).size(), 2u);  // last 0: seeds 0 instead
}

}  // namespace
