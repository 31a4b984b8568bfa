#pragma once
// The abbreviation library of the window chat: KALVOR.LIB read into one
// block of keys and texts with a hash table over the keys, so a lookup
// hashes the word once and compares it with the key of one or two entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chat/chat_window.h"

namespace console { struct DoorConsole; }

namespace chat {

struct TextLibrary {
  // An entry's key (upper case) and then its text stand in `chars` at `at`.
  struct Entry {
    uint32_t at = 0;
    uint8_t keyLength = 0;
    uint8_t textLength = 0;
    uint8_t who = 0;  // bit 0: the sysop may use it, bit 1: the caller
  };
  std::string chars;
  std::vector<Entry> entries;
  // Open addressing over the keys, the size a power of two and at least
  // twice the entries: a key's hash and its entry's number + 1 (0: free).
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;
  };
  std::vector<Slot> slots;
};

void LoadLibrary(console::DoorConsole& door, TextLibrary& library);
void FreeLibrary(TextLibrary& library);

struct Expansion {
  bool replace = false;
  uint8_t count = 0;
  std::string replacement;
};
[[nodiscard]] Expansion ExpandAbbreviation(const TextLibrary& library, const WindowLine& line, uint8_t left,
                                           ChatSide side);

}  // namespace chat
