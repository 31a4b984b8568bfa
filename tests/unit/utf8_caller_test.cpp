#include "platform/line/utf8_caller.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "core/cp437.h"

namespace {

std::string Encoded(std::string_view door) {
  platform::Utf8CallerCodec codec;
  std::string out;
  codec.Encode(door, out);
  return out;
}

// glibc's own IBM437 table, from which the door's table must not differ.
std::string Iconv437(uint8_t b) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(b)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return "?";
  return std::string(out, outPtr);
}

TEST(Utf8CallerTest, PrintableBytesMatchIconv) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;  // DEL: glibc keeps the control, the PC shows a house
    EXPECT_EQ(Encoded(std::string(1, static_cast<char>(b))), Iconv437(static_cast<uint8_t>(b))) << b;
  }
}

TEST(Utf8CallerTest, ControlsStayControlsAndTheRestAreGlyphs) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\r\n\b\t\a\x1b[1;31m", "\r\n\b\t\a\x1b[1;31m"},
      {std::string(1, '\0'), std::string(1, '\0')},
      {"\x0c", "\x1b[2J\x1b[H"},
      {"\x01\x03\x10\x1a\x1f", "\u263A\u2665\u25BA\u2192\u25BC"},
      {"\x7f", "\u2302"},
      {"\xc9\xcd\xbb \xb0\xb1\xb2\xdb", "\u2554\u2550\u2557 \u2591\u2592\u2593\u2588"},
      {"\x82\x81", "\u00E9\u00FC"},
  };
  for (const auto& [door, caller] : cases) EXPECT_EQ(Encoded(door), caller) << door;
}

// A run of bytes is encoded as its bytes one by one, wherever the bytes that
// change (and the control sequences) stand in it.
TEST(Utf8CallerTest, RunsEncodeAsTheirBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string door(random() % 50, 'x');
    for (char& c : door) c = static_cast<char>(random() % 4 ? 0x20 + random() % 0x5F : random() % 256);
    if (round % 3 == 0) door.insert(random() % (door.size() + 1), "\x1b[2J");
    platform::Utf8CallerCodec bytewise;
    std::string byByte;
    for (char c : door) bytewise.Encode(std::string_view(&c, 1), byByte);
    EXPECT_EQ(Encoded(door), byByte);
  }
}

// The PC's screen homes the cursor on ESC[2J, a VT terminal does not: an
// ANSI caller gets the home after it, wherever the sends split the sequence.
// A plain terminal gets no escape the door did not send.
TEST(Utf8CallerTest, ClearScreenHomesTheCursor) {
  struct Case {
    bool ansi;
    std::vector<std::string> sends;
    std::string caller;
  };
  const std::vector<Case> cases = {
      {true, {"a\x1b[2Jb"}, "a\x1b[2J\x1b[Hb"},
      {true, {"\x1b[", "2", "J"}, "\x1b[2J\x1b[H"},
      {true, {"\x1b[2J\x1b[H"}, "\x1b[2J\x1b[H\x1b[H"},
      {true, {"\x1b[1;2J\x1b[22J\x1b[2K\x1b[J"}, "\x1b[1;2J\x1b[22J\x1b[2K\x1b[J"},  // other erasures
      {true, {"\x1b(2J"}, "\x1b(2J"},
      {true, {"\x1b[2\x1b[2J"}, "\x1b[2\x1b[2J\x1b[H"},
      {true, {"\x0c"}, "\x1b[2J\x1b[H"},
      {false, {"\x0c"}, "\x0c"},
      {false, {"\x1b[2J"}, "\x1b[2J"},
  };
  for (const Case& c : cases) {
    platform::Utf8CallerCodec codec;
    codec.SetAnsi(c.ansi);
    std::string out;
    for (const auto& send : c.sends) codec.Encode(send, out);
    EXPECT_EQ(out, c.caller) << c.sends[0];
  }
}

TEST(Utf8CallerTest, EveryGlyphComesBackAsItsByte) {
  platform::Utf8CallerCodec codec;
  for (int b = 1; b <= 0xFF; ++b) {
    if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x1B) continue;
    std::string back;
    codec.Decode(Encoded(std::string(1, static_cast<char>(b))), back);
    EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << b;
  }
}

TEST(Utf8CallerTest, InputSplitAcrossReadsAndBadBytes) {
  struct Case {
    std::vector<std::string> reads;
    std::string cp437;
  };
  const std::vector<Case> cases = {
      {{"caf\xc3", "\xa9!"}, "caf\x82!"},
      {{"\xc3", "", "\xbc"}, "\x81"},
      {{"\xe2\x95", "\x94"}, "\xc9"},            // box corner, three bytes over two reads
      {{"\xe2", "\x94", "\x80"}, "\xc4"},
      {{"\xf0\x9f\x98", "\x80x"}, "x"},          // an emoji: not in the code page
      {{"\xc3x\xa9y"}, "xy"},                    // cut short, then a stray continuation
      {{"\xff\xfe\xc0\xaf"}, ""},                // never UTF-8, an overlong slash
      {{"\xe2\x82\xac"}, ""},                    // the euro sign is not in the code page
      {{"plain\r"}, "plain\r"},
  };
  for (const auto& c : cases) {
    platform::Utf8CallerCodec codec;
    std::string out;
    for (const auto& read : c.reads) codec.Decode(read, out);
    EXPECT_EQ(out, c.cp437) << c.reads[0];
  }
}

TEST(Utf8CallerTest, CursorReportIsTakenOutOfTheInput) {
  struct Case {
    std::string input;
    std::optional<int> column;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"\x1b[1;2R", 2, ""},
      {"ab\x1b[12;3Rcd", 3, "abcd"},
      {"\x1b[A\x1b[5;2R", 2, "\x1b[A"},
      {"\x1b[5;R", std::nullopt, "\x1b[5;R"},
      {"\x1b[5;2", std::nullopt, "\x1b[5;2"},
      {"x", std::nullopt, "x"},
  };
  for (auto c : cases) {
    EXPECT_EQ(platform::TakeCursorColumn(c.input), c.column) << c.left;
    EXPECT_EQ(c.input, c.left);
  }
}

}  // namespace
