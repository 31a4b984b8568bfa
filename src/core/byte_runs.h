#pragma once
// Runs of bytes found eight at a time: a word of eight bytes none of which
// can end the run is passed over whole, the others byte by byte. Text on its
// way to the caller and the screen is mostly such runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace core {

namespace byte_runs {
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of the word is below n (n at most 128).
constexpr bool AnyBelow(uint64_t word, uint8_t n) { return ((word - kOnes * n) & ~word & kHighBits) != 0; }
// Whether a byte of the word is above n (n at most 127).
constexpr bool AnyAbove(uint64_t word, uint8_t n) { return (((word + kOnes * (127 - n)) | word) & kHighBits) != 0; }
constexpr bool AnyEqual(uint64_t word, uint8_t b) { return AnyBelow(word ^ (kOnes * b), 1); }
}  // namespace byte_runs

// The length of the run at the start of the text: bytes for which inRun
// holds. mayEnd(word) tells whether a word can hold a byte outside the run;
// it may say so of a word that holds none.
template <class MayEnd, class InRun>
std::size_t RunLength(std::string_view text, MayEnd mayEnd, InRun inRun) {
  std::size_t n = 0;
  while (n < text.size()) {
    if (n + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + n, sizeof word);
      if (!mayEnd(word)) {
        n += 8;
        continue;
      }
    }
    const std::size_t stop = n + 8 < text.size() ? n + 8 : text.size();
    for (; n < stop; ++n)
      if (!inRun(static_cast<uint8_t>(text[n]))) return n;
  }
  return n;
}

}  // namespace core
