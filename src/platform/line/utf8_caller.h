#pragma once
// A caller whose terminal speaks UTF-8: the door's code page 437 bytes go out
// as UTF-8, the caller's UTF-8 comes back as code page 437. The same table
// serves the local terminal (cp437.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Utf8CallerCodec {
 public:
  // Appends what the caller's terminal gets for the door's bytes. CR, LF,
  // BS, TAB, BEL, ESC and NUL stay controls; the other bytes below 20h and
  // 7Fh are the PC's glyphs, as in an ANSI picture. An ANSI terminal gets
  // "clear screen and home" for a form feed (it does not clear on FF) and
  // home after ESC[2J (the PC's screen homes there, a VT terminal does not);
  // a plain one gets the form feed as it is. What goes out unchanged
  // (printable ASCII and those controls) is copied a stretch at a time.
  void Encode(std::string_view bytes, std::string& out);
  void SetAnsi(bool ansi) { ansi_ = ansi; }

  // Appends the code page 437 of the caller's bytes, never more bytes than
  // were fed. A sequence split between two reads waits for the rest; invalid
  // bytes and characters the code page lacks are dropped.
  void Decode(std::string_view input, std::string& out);

 private:
  void AppendUnchanged(std::string_view run, std::string& out);
  void EncodeByte(uint8_t b, std::string& out);
  void FollowEscape(uint8_t b);

  bool ansi_ = true;
  std::string escape_;   // the door's escape sequence so far, at most kMaxEscape bytes
  std::string pending_;  // an unfinished sequence, at most 3 bytes
};

// The automatic choice asks the caller's terminal where its cursor went
// after "é" in UTF-8 at the start of a line: column 2 on a UTF-8 terminal,
// 3 on one that shows each byte. The line is erased after the request.
std::string_view Utf8ProbeText();
// Takes the first cursor position report (ESC [ row ; column R) out of the
// caller's bytes and gives its column; the other bytes stay.
[[nodiscard]] std::optional<int> TakeCursorColumn(std::string& bytes);
constexpr int kUtf8ProbeColumn = 2;

}  // namespace platform
