/*
 * Translates between the door's code page 437 bytes and a caller's UTF-8 terminal, and helps find
 * out whether a terminal speaks UTF-8. Encode copies unchanged runs whole and converts the other
 * bytes singly, following escape sequences in ANSI mode; Decode gathers each character's bytes
 * before mapping it back. The open escape sequence and the unfinished character are kept between
 * calls, so either may be split across two buffers.
 */
#include "platform/line/utf8_caller.h"

#include <array>

#include "core/byte_runs.h"
#include "core/cp437.h"

namespace platform {

namespace {
constexpr bool KeptControl(uint8_t b) {
  // Control bytes the terminal must act on. The others, apart from form feed, are code page 437
  // glyphs and are converted as such.
  return b == 0x00 || b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1B;
}

// The bytes a UTF-8 terminal gets as they are.
constexpr std::array<bool, 256> kUnchanged = [] {
  std::array<bool, 256> unchanged{};
  for (unsigned b = 0; b < 256; ++b) unchanged[b] = KeptControl(static_cast<uint8_t>(b)) || (b >= 0x20 && b < 0x7F);
  return unchanged;
}();

bool Unchanged(uint8_t b) { return kUnchanged[b]; }
// Printable ASCII is unchanged.
bool MayChange(uint64_t word) { return core::byte_runs::AnyBelow(word, 0x20) || core::byte_runs::AnyAbove(word, 0x7E); }

// ESC[2J leaves the cursor where it is on many terminals, so a home sequence is sent after each
// one that is recognised.
constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kHome = "\x1b[H";
// Longer sequences are no clear screen; they pass without being followed.
constexpr std::size_t kMaxEscape = 16;
}  // namespace

void Utf8CallerCodec::Encode(std::string_view bytes, std::string& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at + core::RunLength(bytes.substr(at), MayChange, Unchanged);
    AppendUnchanged(bytes.substr(at, end - at), out);
    // The run stopped at a byte that needs converting; it is handled alone and the next run starts
    // behind it.
    if (end < bytes.size()) EncodeByte(static_cast<uint8_t>(bytes[end++]), out);
    at = end;
  }
}

// A run without ESC, outside a control sequence, is copied at once.
void Utf8CallerCodec::AppendUnchanged(std::string_view run, std::string& out) {
  // An open sequence from an earlier run or call must still be followed, even when this run has no
  // ESC.
  if (!ansi_ || (escape_.empty() && run.find('\x1b') == std::string_view::npos)) {
    out.append(run);
    return;
  }
  for (char c : run) EncodeByte(static_cast<uint8_t>(c), out);
}

void Utf8CallerCodec::EncodeByte(uint8_t b, std::string& out) {
  // Comes before the output so that, at the final J, escape_ already holds the whole sequence; the
  // home below is then added after that J.
  if (ansi_) FollowEscape(b);
  if (kUnchanged[b]) {
    out.push_back(static_cast<char>(b));
  } else if (b == 0x0C && ansi_) {
    out += kClearScreen;
    out += kHome;
  } else if (b == 0x0C) {
    out.push_back(static_cast<char>(b));
  } else {
    core::AppendUtf8(out, core::Cp437ToUnicode(b));
  }
  if (escape_ == kClearScreen) {
    out += kHome;
    escape_.clear();
  }
}

// Keeps the control sequence (ESC [ parameters final) the byte belongs to.
void Utf8CallerCodec::FollowEscape(uint8_t b) {
  if (b == 0x1B) {
    escape_.assign(1, static_cast<char>(b));
    return;
  }
  if (escape_.empty()) return;
  escape_.push_back(static_cast<char>(b));
  // The second byte must be "[". After it, a byte from 0x40 to 0x7E ends the sequence: ESC[5m is
  // forgotten at "m", while ESC[2J is kept for EncodeByte to see and clear.
  const bool introducer = escape_.size() == 2;
  if ((introducer && b != '[') || (!introducer && b >= 0x40 && b <= 0x7E && escape_ != kClearScreen) ||
      escape_.size() > kMaxEscape)
    escape_.clear();
}

void Utf8CallerCodec::Decode(std::string_view input, std::string& out) {
  for (char c : input) {
    auto b = static_cast<uint8_t>(c);
    if (!pending_.empty()) {
      if (core::IsUtf8Continuation(b)) {
        pending_.push_back(c);
        // C3 waits here for A9, then the pair becomes the single byte 0x82. A character without a
        // code page 437 equivalent is dropped.
        if (pending_.size() < static_cast<std::size_t>(core::Utf8Length(static_cast<uint8_t>(pending_[0])))) continue;
        if (auto cp = core::DecodeUtf8(pending_))
          if (auto cp437 = core::UnicodeToCp437(*cp)) out.push_back(static_cast<char>(*cp437));
        pending_.clear();
        continue;
      }
      pending_.clear();  // cut short: the byte starts afresh
    }
    int length = core::Utf8Length(b);
    if (length == 1) out.push_back(c);
    else if (length > 1) pending_.push_back(c);
  }
}

// Prints a two-byte é at column 1, asks for the cursor position, then wipes the line. A UTF-8
// terminal answers column 2, one that shows each byte as a character answers column 3.
std::string_view Utf8ProbeText() { return "\r\xC3\xA9\x1b[6n\r\x1b[K"; }

std::optional<int> TakeCursorColumn(std::string& bytes) {
  for (std::size_t start = bytes.find("\x1b["); start != std::string::npos;
       start = bytes.find("\x1b[", start + 1)) {
    std::size_t p = start + 2;
    auto digits = [&] {
      std::size_t first = p;
      long value = 0;
      // Five digits at most keep the value from overflowing; a sixth fails the separator check
      // that follows.
      while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && p - first < 5)
        value = value * 10 + (bytes[p++] - '0');
      return p > first ? value : -1;
    };
    long row = digits();
    // A report cut off at the end of the buffer is left in place, so it can match once the rest is
    // appended.
    if (row < 0 || p >= bytes.size() || bytes[p] != ';') continue;
    ++p;
    long column = digits();
    if (column < 0 || p >= bytes.size() || bytes[p] != 'R') continue;
    // Only the report is cut out; keys typed around it stay in bytes.
    bytes.erase(start, p + 1 - start);
    return static_cast<int>(column);
  }
  return std::nullopt;
}

}  // namespace platform
