#include "chat/text_library.h"

#include <array>
#include <memory>
#include <new>
#include <string>

#include "console/door_console.h"
#include "console/formatters.h"
#include "platform/files.h"
#include "records/session_info.h"

namespace {

constexpr std::size_t kTextLimit = 50;
constexpr uint8_t kSysopMay = 1;
constexpr uint8_t kCallerMay = 2;
// The memory the library may take. Loading stops there, as it stops when
// memory runs out: what was loaded until then stays usable.
constexpr std::size_t kMaxNodes = 65536;

}  // namespace

struct LibraryEntry {
  Text<kTextLimit> text;
  uint8_t who = 0;
};

struct LibraryNode {
  std::array<std::unique_ptr<LibraryNode>, 26> children;
  std::unique_ptr<LibraryEntry> entry;
};

TextLibrary::TextLibrary() = default;
TextLibrary::~TextLibrary() = default;
TextLibrary::TextLibrary(TextLibrary&&) noexcept = default;
TextLibrary& TextLibrary::operator=(TextLibrary&&) noexcept = default;

namespace {

bool IsLetterKey(std::string_view key) {
  for (char c : key)
    if (c < 'A' || c > 'Z') return false;
  return !key.empty();
}

bool IsDelimiter(char c) { return std::string_view(" !(),.:;?").find(c) != std::string_view::npos; }

// A child or an entry that cannot be had stops the loading.
std::unique_ptr<LibraryNode> NewNode(TextLibrary& library) {
  if (library.nodeCount >= kMaxNodes) return nullptr;
  std::unique_ptr<LibraryNode> node(new (std::nothrow) LibraryNode);
  if (node) ++library.nodeCount;
  return node;
}

// The marker limits who may use the entry; it is removed from the text.
uint8_t TakeMarker(std::string& rest) {
  std::string upper = UpperText(rest);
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
  TrimText(rest);
  return who;
}

// False when memory ran out.
bool AddEntry(TextLibrary& library, std::string_view key, std::string_view text, uint8_t who) {
  if (!library.root && !(library.root = NewNode(library))) return false;
  LibraryNode* node = library.root.get();
  for (char c : key) {
    std::unique_ptr<LibraryNode>& child = node->children[c - 'A'];
    if (!child && !(child = NewNode(library))) return false;
    node = child.get();
  }
  if (node->entry) return true;  // the first of two equal keys wins
  node->entry.reset(new (std::nothrow) LibraryEntry{Text<kTextLimit>(text), who});
  return node->entry != nullptr;
}

// False when loading must stop.
bool TakeLine(TextLibrary& library, std::string line) {
  TrimText(line);
  std::size_t blank = line.find(' ');
  if (line.empty() || line[0] == ';' || blank == std::string::npos) return true;
  std::string key = UpperText(line.substr(0, blank));
  if (!IsLetterKey(key)) return true;
  std::string rest = line.substr(blank + 1);
  uint8_t who = TakeMarker(rest);
  return AddEntry(library, key, rest, who);
}

const LibraryEntry* FindEntry(const TextLibrary& library, std::string_view word) {
  const LibraryNode* node = library.root.get();
  for (char c : word) {
    if (!node) return nullptr;
    node = node->children[c - 'A'].get();
  }
  return node ? node->entry.get() : nullptr;
}

}  // namespace

void LoadLibrary(DoorConsole& door, TextLibrary& library) {
  LocalWriteLine(door, "\xFE Reading library...");
  FreeLibrary(library);
  FileReader file;
  if (file.Open(*door.host.files, std::string(sessionInfo.homeDir.view()) + "KALVOR.LIB") != kDosOk) return;
  std::string line;
  while (file.ReadLine(line, 255))
    if (!TakeLine(library, line)) break;
}

void FreeLibrary(TextLibrary& library) {
  library.root.reset();
  library.nodeCount = 0;
}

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
  std::string word = first >= 1 && first <= n ? UpperText(line.view().substr(first - 1)) : "";
  TrimText(word);

  Expansion expansion;
  expansion.count = count;
  expansion.replacement = word;
  if (IsLetterKey(word)) {
    const LibraryEntry* entry = FindEntry(library, word);
    const uint8_t needed = side == ChatSide::sysop ? kSysopMay : kCallerMay;
    if (entry && (entry->who & needed)) expansion.replacement = entry->text.str();
  }
  expansion.replace = UpperText(expansion.replacement) != word;
  return expansion;
}
