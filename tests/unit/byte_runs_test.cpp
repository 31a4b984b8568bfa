/*
 * Checks the tests that look at eight bytes in one 64-bit word, and RunLength, which takes such a
 * test, against plain byte-by-byte answers.
 */
#include "core/byte_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// memcpy sets the byte by its place in memory, so the loop over positions covers the whole word
// whatever the machine's byte order.
uint64_t WordWith(uint8_t filler, int position, uint8_t b) {
  uint8_t bytes[8];
  for (uint8_t& x : bytes) x = filler;
  bytes[position] = b;
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Every byte value at every place of a word, among neighbours that never
// answer yes (a borrow or carry from one byte must not make another answer).
TEST(ByteRuns, WordTestsAnswerForEveryByteAtEveryPlace) {
  for (int position = 0; position < 8; ++position)
    for (unsigned b = 0; b < 256; ++b) {
      SCOPED_TRACE(std::to_string(position) + " " + std::to_string(b));
      const auto v = static_cast<uint8_t>(b);
      EXPECT_EQ(core::byte_runs::AnyBelow(WordWith(0x7F, position, v), 0x20), v < 0x20);
      EXPECT_EQ(core::byte_runs::AnyBelow(WordWith(0x20, position, v), 0x0E), v < 0x0E);
      EXPECT_EQ(core::byte_runs::AnyAbove(WordWith(0x20, position, v), 0x7E), v > 0x7E);
      // The fillers 0x41 and 0x3F are the values next to '@' (0x40), one above and one below.
      EXPECT_EQ(core::byte_runs::AnyEqual(WordWith(0x41, position, v), '@'), v == '@');
      EXPECT_EQ(core::byte_runs::AnyEqual(WordWith(0x3F, position, v), '@'), v == '@');
    }
}

TEST(ByteRuns, RunLengthIsWhereTheFirstByteOutsideTheRunStands) {
  const auto inRun = [](uint8_t c) { return c >= 0x20 && c != '@'; };
  // Says of eight bytes what inRun says of one: true when at least one of them ends the run.
  const auto mayEnd = [](uint64_t w) { return core::byte_runs::AnyBelow(w, 0x20) || core::byte_runs::AnyEqual(w, '@'); };
  // The fixed seed repeats the same texts on each run; their lengths go from 0 to 39, so many are
  // no multiple of eight.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, 'a');
    for (char& c : text) c = static_cast<char>(0x20 + random() % 0x60);
    if (!text.empty() && random() % 3) text[random() % text.size()] = random() % 2 ? '@' : '\r';
    std::size_t expected = 0;
    while (expected < text.size() && inRun(static_cast<uint8_t>(text[expected]))) ++expected;
    EXPECT_EQ(core::RunLength(text, mayEnd, inRun), expected) << text;
  }
}

}  // namespace
