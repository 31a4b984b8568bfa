#include "machine/scrambler.h"

#include <string>

#include "machine/random.h"

namespace platform {

// A stored text of n bytes keeps its plain last character as s[n] XOR n; the
// others are XORed with a pad drawn from the generator, seeded from n,
// the key and that last character. Bit 7 of a stored byte carries nothing.
namespace {

std::string MakePad(std::size_t n, int32_t key, uint8_t last) {
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(key));
  // A last character of 0 is never stored; it seeds 0 instead of dividing by it.
  Random random(last == 0 ? 0u : static_cast<uint32_t>(product / static_cast<int32_t>(last)));
  std::string pad(n, '\0');
  for (char& c : pad) c = static_cast<char>(random.Below(95) + 32);
  return pad;
}

}  // namespace

std::string Unscramble(std::string_view stored, int32_t key) {
  std::size_t n = stored.size();
  if (n == 0) return {};
  uint8_t last = static_cast<uint8_t>((static_cast<uint8_t>(stored[n - 1]) & 0x7F) ^ n);
  std::string pad = MakePad(n, key, last);
  std::string plain(n, '\0');
  for (std::size_t i = 0; i + 1 < n; ++i)
    plain[i] = static_cast<char>(pad[i] ^ (static_cast<uint8_t>(stored[i]) & 0x7F));
  plain[n - 1] = static_cast<char>(last);
  return plain;
}

// The inverse, for the build. Bit 7 is set on every stored byte so that the
// stored text never reads as plain text in the program file. Texts longer
// than 127 characters, or with characters outside 1..127, do not come back
// unchanged; the build checks the round trip.
std::string Scramble(std::string_view plain, int32_t key) {
  std::size_t n = plain.size();
  if (n == 0) return {};
  uint8_t last = static_cast<uint8_t>(plain[n - 1]);
  std::string pad = MakePad(n, key, last);
  std::string stored(n, '\0');
  for (std::size_t i = 0; i + 1 < n; ++i) stored[i] = static_cast<char>((plain[i] ^ pad[i]) | 0x80);
  stored[n - 1] = static_cast<char>((last ^ n) | 0x80);
  return stored;
}

}  // namespace platform
