// Build-time encoder of the texts the door keeps scrambled.
//   kvscramble OUTPUT.h NAME KEY TEXT [NAME KEY TEXT ...]
// writes a header with kStored<NAME> (the stored bytes) and k<NAME>Key for
// each text, after checking that each one unscrambles back to itself.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/scrambler.h"

namespace {

// Takes a decimal number that fits in int32_t and leaves key alone on failure.
bool ParseKey(const std::string& text, int32_t& key) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // An empty text would otherwise pass as 0, and the character at end catches leftovers as in
  // "12x". A number too big for long long is clamped by strtoll to its limit, which the range test
  // then refuses.
  if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
  key = static_cast<int32_t>(value);
  return true;
}

// The name only ever follows "kStored" or "k" in the header, so a leading digit still gives a
// valid identifier.
bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // After the tool's name and the output come groups of three: one text makes argc 5, two make it
  // 8.
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: kvscramble OUTPUT.h NAME KEY TEXT [NAME KEY TEXT ...]\n");
    return 2;
  }
  std::ostringstream header;
  header << "// Written by kvscramble at build time.\n#pragma once\n#include <cstdint>\n";
  for (int i = 2; i + 2 < argc; i += 3) {
    std::string name = argv[i], plain = argv[i + 2];
    int32_t key = 0;
    if (!ValidName(name) || !ParseKey(argv[i + 1], key)) {
      std::fprintf(stderr, "kvscramble: bad name or key: %s %s\n", argv[i], argv[i + 1]);
      return 1;
    }
    std::string stored = platform::Scramble(plain, key);
    // Comparing the round trip with the plain text stops the build on a text that would come back
    // changed.
    if (plain.empty() || platform::Unscramble(stored, key) != plain) {
      std::fprintf(stderr, "kvscramble: \"%s\" cannot be stored (1 to 127 characters of 1..127)\n",
                   plain.c_str());
      return 1;
    }
    header << "\ninline constexpr unsigned char kStored" << name << "[" << stored.size() << "] = {";
    for (std::size_t j = 0; j < stored.size(); ++j) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(stored[j]));
      // Twelve bytes go on a row; the comma after the last one is allowed in an initializer.
      header << (j % 12 == 0 ? "\n    " : " ") << hex << ",";
    }
    header << "\n};\ninline constexpr int32_t k" << name << "Key = " << key << ";\n";
  }
  // Opened only after all texts have passed, so a bad one leaves an existing header untouched.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << header.str();
  // Closing flushes the buffer, so the one check below covers opening, writing and flushing.
  out.close();
  if (!out) {
    std::fprintf(stderr, "kvscramble: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
