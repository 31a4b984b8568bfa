#include "chat/text_library.h"

#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "records/session_info.h"

namespace chat {

namespace {

constexpr std::size_t kTextLimit = 50;
constexpr uint8_t kSysopMay = 1;
constexpr uint8_t kCallerMay = 2;
// The memory the library may take. Loading stops there, as it stops when
// memory runs out: what was loaded until then stays usable.
constexpr std::size_t kMaxEntries = 1u << 18;
constexpr std::size_t kFirstSlots = 64;

bool IsLetterKey(std::string_view key) {
  for (char c : key)
    if (c < 'A' || c > 'Z') return false;
  return !key.empty();
}

bool IsDelimiter(char c) { return std::string_view(" !(),.:;?").find(c) != std::string_view::npos; }


std::string_view KeyOf(const TextLibrary& library, const TextLibrary::Entry& entry) {
  return std::string_view(library.chars).substr(entry.at, entry.keyLength);
}

uint32_t KeyHash(std::string_view key) { return static_cast<uint32_t>(std::hash<std::string_view>{}(key)); }

// The slot that holds the key, or the free slot where it belongs. Keys are
// compared only where the hashes are equal.
std::size_t SlotOf(const TextLibrary& library, std::string_view key, uint32_t hash) {
  const std::size_t mask = library.slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const TextLibrary::Slot& held = library.slots[slot];
    if (held.entry == 0 || (held.hash == hash && KeyOf(library, library.entries[held.entry - 1]) == key)) return slot;
  }
}

// The table is made once all entries are read: the first of two equal keys
// gets the slot, a later one stays unreachable.
bool IndexEntries(TextLibrary& library) {
  std::size_t size = kFirstSlots;
  while (size < library.entries.size() * 2) size *= 2;
  try {
    library.slots.assign(size, TextLibrary::Slot{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < library.entries.size(); ++i) {
    const std::string_view key = KeyOf(library, library.entries[i]);
    const uint32_t hash = KeyHash(key);
    TextLibrary::Slot& slot = library.slots[SlotOf(library, key, hash)];
    if (slot.entry == 0) slot = {hash, static_cast<uint32_t>(i + 1)};
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const auto trimmed = [](char c) { return c == ' ' || c == '\0'; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

// The marker limits who may use the entry; it is removed from the text.
uint8_t TakeMarker(std::string& rest) {
  std::string upper = core::UpperText(rest);
  uint8_t who = kSysopMay | kCallerMay;
  std::size_t at = upper.find("/SYSOP");
  std::size_t length = 6;
  if (at != std::string::npos) {
    who = kSysopMay;
  } else if ((at = upper.find("/USER")) != std::string::npos) {
    who = kCallerMay;
    length = 5;
  }
  if (at == std::string::npos) return who;
  rest.erase(at, length);
  core::TrimText(rest);
  return who;
}

// False when loading must stop: the library is full or memory ran out.
bool AddEntry(TextLibrary& library, std::string_view key, std::string_view text, uint8_t who) {
  if (library.entries.size() >= kMaxEntries) return false;
  text = text.substr(0, kTextLimit);
  try {
    library.entries.push_back({static_cast<uint32_t>(library.chars.size()), static_cast<uint8_t>(key.size()),
                               static_cast<uint8_t>(text.size()), who});
    library.chars.append(key).append(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// False when loading must stop.
bool TakeLine(TextLibrary& library, std::string_view line, std::string& key) {
  line = Trimmed(line);
  const std::size_t blank = line.find(' ');
  if (line.empty() || line[0] == ';' || blank == std::string_view::npos) return true;
  key = core::UpperText(line.substr(0, blank));
  if (!IsLetterKey(key)) return true;
  const std::string_view rest = line.substr(blank + 1);
  // Most texts hold no "/", so no marker to take out.
  if (rest.find('/') == std::string_view::npos) return AddEntry(library, key, rest, kSysopMay | kCallerMay);
  std::string marked(rest);
  const uint8_t who = TakeMarker(marked);
  return AddEntry(library, key, marked, who);
}

const TextLibrary::Entry* FindEntry(const TextLibrary& library, std::string_view word) {
  if (library.slots.empty()) return nullptr;
  const TextLibrary::Slot& held = library.slots[SlotOf(library, word, KeyHash(word))];
  return held.entry == 0 ? nullptr : &library.entries[held.entry - 1];
}

}  // namespace

void LoadLibrary(console::DoorConsole& door, TextLibrary& library) {
  LocalWriteLine(door, "\xFE Reading library...");
  FreeLibrary(library);
  platform::FileReader file;
  if (!file.Open(*door.host.files, std::string(records::sessionInfo.homeDir.view()) + "KALVOR.LIB")) return;
  std::string line, key;
  while (file.ReadLine(line, 255))
    if (!TakeLine(library, line, key)) break;
  // Without memory for the table the library stays empty.
  if (!IndexEntries(library)) FreeLibrary(library);
}

void FreeLibrary(TextLibrary& library) { library = TextLibrary{}; }

Expansion ExpandAbbreviation(const TextLibrary& library, const WindowLine& line, uint8_t left, ChatSide side) {
  // Positions are screen columns, 1-based; position 0 is outside the line.
  auto at = [&line](std::size_t position) {
    return position >= 1 && position <= line.size() ? line[position - 1] : '\0';
  };
  const std::size_t n = line.size();
  std::size_t k = n;
  while (k > left) {
    --k;
    if (k <= left || IsDelimiter(at(k))) break;
  }
  std::size_t first = k + 1;
  uint8_t count = static_cast<uint8_t>(n - k);
  if (!IsDelimiter(at(k))) {
    // The word reaches back to the window's left column.
    first = k;
    ++count;
  }
  std::string word = first >= 1 && first <= n ? core::UpperText(line.view().substr(first - 1)) : "";
  core::TrimText(word);

  Expansion expansion;
  expansion.count = count;
  expansion.replacement = word;
  if (IsLetterKey(word)) {
    const TextLibrary::Entry* entry = FindEntry(library, word);
    const uint8_t needed = side == ChatSide::sysop ? kSysopMay : kCallerMay;
    if (entry && (entry->who & needed))
      expansion.replacement = library.chars.substr(entry->at + entry->keyLength, entry->textLength);
  }
  expansion.replace = core::UpperText(expansion.replacement) != word;
  return expansion;
}

}  // namespace chat
