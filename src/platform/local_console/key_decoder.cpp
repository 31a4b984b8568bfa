#include "platform/local_console/key_decoder.h"

#include <algorithm>
#include <vector>

#include "core/cp437.h"

namespace platform {

namespace {

constexpr char kEsc = '\x1b';

struct KeySequence {
  std::string bytes;  // what the terminal sends
  std::string keys;   // what ReadKey gives
  bool operator<(const KeySequence& o) const { return bytes < o.bytes; }
};

std::string Extended(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Scan codes of a key alone and with Shift, Ctrl or Alt held.
struct PcKey {
  uint8_t plain, shift, ctrl, alt;
};

constexpr PcKey F(int n) {
  return {static_cast<uint8_t>(0x3A + n), static_cast<uint8_t>(0x53 + n),
          static_cast<uint8_t>(0x5D + n), static_cast<uint8_t>(0x67 + n)};
}
constexpr PcKey kUp{0x48, 0x48, 0x8D, 0x98}, kDown{0x50, 0x50, 0x91, 0xA0},
    kRight{0x4D, 0x4D, 0x74, 0x9D}, kLeft{0x4B, 0x4B, 0x73, 0x9B},
    kHome{0x47, 0x47, 0x77, 0x97}, kEnd{0x4F, 0x4F, 0x75, 0x9F},
    kPageUp{0x49, 0x49, 0x84, 0x99}, kPageDown{0x51, 0x51, 0x76, 0xA1},
    kInsert{0x52, 0x52, 0x92, 0xA2}, kDelete{0x53, 0x53, 0x93, 0xA3};

// Keys sent as ESC [ <final> or ESC O <final>; xterm adds modifiers as
// ESC [ 1 ; <m> <final>.
struct FinalKey {
  char final;
  PcKey key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', kUp},   {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd},  {'P', F(1)},  {'Q', F(2)},   {'R', F(3)},  {'S', F(4)}};

// Keys sent as ESC [ <n> ~ (VT220 style, also tmux/screen and rxvt); xterm
// adds modifiers as ESC [ <n> ; <m> ~.
struct TildeKey {
  int number;
  PcKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},  {2, kInsert}, {3, kDelete}, {4, kEnd},   {5, kPageUp}, {6, kPageDown},
    {7, kHome},  {8, kEnd},    {11, F(1)},   {12, F(2)},  {13, F(3)},   {14, F(4)},
    {15, F(5)},  {17, F(6)},   {18, F(7)},   {19, F(8)},  {20, F(9)},   {21, F(10)}};

// The Linux console and rxvt send Shift-F1 to Shift-F10 as F11 to F20. So
// xterm's own F11 and F12 read as Shift-F1 and Shift-F2: the door has no use
// for F11 and F12, while the Linux console has no other Shift-F keys.
constexpr int kShiftedFunctionNumbers[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl.
struct Modifier {
  char parameter;
  uint8_t PcKey::*scan;
};
constexpr Modifier kModifiers[] = {{'2', &PcKey::shift}, {'3', &PcKey::alt}, {'5', &PcKey::ctrl}};

// Letter scan codes, by keyboard row.
uint8_t LetterScan(char letter) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirstScan[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    size_t at = kRows[row].find(letter);
    if (at != std::string_view::npos) return static_cast<uint8_t>(kFirstScan[row] + at);
  }
  return 0;
}

char LowerLetter(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b - 'A' + 'a');
  if (b >= 'a' && b <= 'z') return static_cast<char>(b);
  return 0;
}

std::vector<KeySequence> BuildTable() {
  std::vector<KeySequence> t = {
      {std::string(1, '\0'), Extended(0x03)},  // Ctrl-@ as the BIOS gives it
      {"\x08", "\x08"}, {"\x7f", "\x08"}, {"\r", "\r"}, {"\n", "\r"},
      {std::string(1, kEsc), "\x1b"},
      {"\x1b[Z", Extended(0x0F)},  // Shift-Tab
  };
  const std::string csi = "\x1b[";
  for (const FinalKey& k : kFinalKeys) {
    t.push_back({csi + k.final, Extended(k.key.plain)});
    t.push_back({"\x1bO" + std::string(1, k.final), Extended(k.key.plain)});
    for (const Modifier& m : kModifiers)
      t.push_back({csi + "1;" + m.parameter + k.final, Extended(k.key.*m.scan)});
  }
  for (const TildeKey& k : kTildeKeys) {
    std::string n = std::to_string(k.number);
    t.push_back({csi + n + "~", Extended(k.key.plain)});
    for (const Modifier& m : kModifiers)
      t.push_back({csi + n + ";" + m.parameter + "~", Extended(k.key.*m.scan)});
  }
  for (int i = 0; i < 10; ++i)
    t.push_back({csi + std::to_string(kShiftedFunctionNumbers[i]) + "~", Extended(F(i + 1).shift)});
  for (char c = 'A'; c <= 'E'; ++c)  // Linux console F1-F5
    t.push_back({csi + "[" + c, Extended(F(c - 'A' + 1).plain)});
  for (char c = 'a'; c <= 'z'; ++c) {  // Alt+letter, with or without Shift
    t.push_back({std::string{kEsc, c}, Extended(LetterScan(c))});
    t.push_back({std::string{kEsc, static_cast<char>(c - 'a' + 'A')}, Extended(LetterScan(c))});
  }
  std::sort(t.begin(), t.end());
  return t;
}

const std::vector<KeySequence>& Table() {
  static const std::vector<KeySequence> table = BuildTable();
  return table;
}

struct Match {
  const KeySequence* exact = nullptr;
  bool longer = false;  // a longer sequence starts with these bytes
};

Match Lookup(std::string_view bytes) {
  const auto& t = Table();
  auto it = std::lower_bound(t.begin(), t.end(), bytes,
                             [](const KeySequence& e, std::string_view b) { return e.bytes < b; });
  Match m;
  if (it != t.end() && it->bytes == bytes) m.exact = &*it++;
  m.longer = it != t.end() && std::string_view(it->bytes).starts_with(bytes);
  return m;
}

// ESC [ or ESC O, parameter and intermediate bytes, then a final byte
// (ECMA-48 control sequence syntax). Unknown ones are dropped whole rather
// than typed into the door as text.
enum class Sequence { kNone, kUnfinished, kComplete };

Sequence ControlSequence(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != kEsc || (bytes[1] != '[' && bytes[1] != 'O'))
    return Sequence::kNone;
  for (size_t i = 2; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b <= 0x3F) continue;
    if (b >= 0x40 && b <= 0x7E && i == bytes.size() - 1) return Sequence::kComplete;
    return Sequence::kNone;
  }
  return Sequence::kUnfinished;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, uint64_t nowMs) {
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (skipping_) {
      if (b >= 0x20 && b <= 0x3F) continue;
      skipping_ = false;
      if (b >= 0x40 && b <= 0x7E) continue;  // its final byte
    }
    pending_.push_back(c);
    if (pending_.size() > kMaxSequence) {
      // Only an unknown control sequence grows this long: drop the rest of it.
      pending_.clear();
      skipping_ = true;
      continue;
    }
    Resolve(false);
  }
  deadline_ = nowMs + kSequenceTimeoutMs;
}

void KeyDecoder::Expire(uint64_t nowMs) {
  if (nowMs < deadline_) return;
  skipping_ = false;
  if (!pending_.empty()) Resolve(true);
}

int KeyDecoder::MillisecondsToDeadline(uint64_t nowMs) const {
  if (pending_.empty() && !skipping_) return -1;
  return nowMs >= deadline_ ? 0 : static_cast<int>(deadline_ - nowMs);
}

uint8_t KeyDecoder::TakeKey() {
  uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

// A key that does not fit is dropped whole: half of an extended key would
// turn the next key into a scan code.
void KeyDecoder::Emit(std::string_view keys) {
  if (keys_.size() + keys.size() > kMaxKeys) return;
  for (char k : keys) keys_.push_back(static_cast<uint8_t>(k));
}

// A byte with the eighth bit set that is no UTF-8: Alt and the byte below,
// as terminals with a meta key that sets that bit send it.
void KeyDecoder::EmitMeta(uint8_t byte) {
  if (char letter = LowerLetter(byte & 0x7F)) Emit(Extended(LetterScan(letter)));
}

// Takes one UTF-8 character from the front of pending_; false while it may
// still grow.
bool KeyDecoder::TakeCharacter(bool timedOut) {
  auto lead = static_cast<uint8_t>(pending_[0]);
  size_t length = core::Utf8Length(lead);
  size_t have = 1;
  while (have < length && have < pending_.size() && core::IsUtf8Continuation(pending_[have])) ++have;
  bool cut = have < length && have < pending_.size();  // another byte broke in
  if (length != 0 && have == length) {
    if (auto cp = core::DecodeUtf8(std::string_view(pending_).substr(0, length))) {
      if (auto b = core::UnicodeToCp437(*cp)) Emit(std::string(1, static_cast<char>(*b)));
      pending_.erase(0, length);
      return true;
    }
    cut = true;
  }
  if (length != 0 && !cut && !timedOut) return false;
  EmitMeta(lead);
  pending_.erase(0, 1);
  return true;
}

void KeyDecoder::Resolve(bool timedOut) {
  while (!pending_.empty()) {
    if (static_cast<uint8_t>(pending_[0]) >= 0x80) {
      if (!TakeCharacter(timedOut)) return;
      continue;
    }
    Match m = Lookup(pending_);
    if (m.longer && !timedOut) return;
    if (m.exact) {
      Emit(m.exact->keys);
      pending_.clear();
      continue;
    }
    Sequence s = ControlSequence(pending_);
    if (s == Sequence::kComplete) {
      pending_.clear();
      continue;
    }
    if (s == Sequence::kUnfinished && !timedOut) return;
    // The longest known start, then the rest again; a byte that starts
    // nothing known is a key of its own.
    const KeySequence* known = nullptr;
    size_t n = pending_.size() - 1;
    while (n > 0 && !(known = Lookup(std::string_view(pending_).substr(0, n)).exact)) --n;
    Emit(known ? std::string_view(known->keys) : std::string_view(pending_).substr(0, 1));
    pending_.erase(0, known ? n : 1);
  }
}

}  // namespace platform
