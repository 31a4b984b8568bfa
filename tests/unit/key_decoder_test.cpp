#include "platform/local_console/key_decoder.h"

#include <gtest/gtest.h>

namespace {

std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string Drain(platform::KeyDecoder& d) {
  std::string keys;
  while (d.HasKey()) keys.push_back(static_cast<char>(d.TakeKey()));
  return keys;
}

struct Case {
  std::string bytes;
  std::string keys;
};

const Case kCases[] = {
    // Plain bytes.
    {"a", "a"}, {"\x7f", "\x08"}, {"\x08", "\x08"}, {"\r", "\r"}, {"\n", "\r"},
    {"\t\x03", "\t\x03"}, {std::string(1, '\0'), Ext(0x03)},
    // A lone ESC, ESC before a non-letter, two ESCs.
    {"\x1b", "\x1b"}, {"\x1b" "1", "\x1b" "1"}, {"\x1b\x1b", "\x1b\x1b"}, {"\x1b[", "\x1b["},
    // F1-F10: xterm/tmux SS3 and CSI, rxvt, the Linux console.
    {"\x1bOP", Ext(0x3B)}, {"\x1bOS", Ext(0x3E)}, {"\x1b[11~", Ext(0x3B)}, {"\x1b[15~", Ext(0x3F)},
    {"\x1b[17~", Ext(0x40)}, {"\x1b[21~", Ext(0x44)}, {"\x1b[[A", Ext(0x3B)}, {"\x1b[[E", Ext(0x3F)},
    // Shift-F1-F10: xterm's modifier forms and the Linux console's F11-F20.
    {"\x1b[1;2P", Ext(0x54)}, {"\x1b[1;2S", Ext(0x57)}, {"\x1b[15;2~", Ext(0x58)},
    {"\x1b[21;2~", Ext(0x5D)}, {"\x1b[23~", Ext(0x54)}, {"\x1b[28~", Ext(0x58)}, {"\x1b[34~", Ext(0x5D)},
    // Alt-F1-F10 and Ctrl-F1.
    {"\x1b[1;3P", Ext(0x68)}, {"\x1b[15;3~", Ext(0x6C)}, {"\x1b[21;3~", Ext(0x71)}, {"\x1b[1;5P", Ext(0x5E)},
    // Alt+letter as ESC letter (either case) and with the meta bit.
    {"\x1b" "c", Ext(0x2E)}, {"\x1b" "h", Ext(0x23)}, {"\x1b" "j", Ext(0x24)}, {"\x1b" "t", Ext(0x14)},
    {"\x1b" "g", Ext(0x22)}, {"\x1b" "v", Ext(0x2F)}, {"\x1b" "s", Ext(0x1F)}, {"\x1b" "q", Ext(0x10)},
    {"\x1b" "a", Ext(0x1E)}, {"\x1b" "l", Ext(0x26)}, {"\x1b" "z", Ext(0x2C)}, {"\x1b" "m", Ext(0x32)},
    {"\x1b" "C", Ext(0x2E)}, {"\x1bO", Ext(0x18)}, {"\xe3", Ext(0x2E)}, {"\xe8", Ext(0x23)},
    {"\xe9x", Ext(0x17) + "x"},
    // Cursor and editing keys.
    {"\x1b[A", Ext(0x48)}, {"\x1bOB", Ext(0x50)}, {"\x1b[C", Ext(0x4D)}, {"\x1b[D", Ext(0x4B)},
    {"\x1b[1;5D", Ext(0x73)}, {"\x1b[1;2A", Ext(0x48)}, {"\x1b[1;3A", Ext(0x98)},
    {"\x1b[H", Ext(0x47)}, {"\x1bOH", Ext(0x47)}, {"\x1b[1~", Ext(0x47)}, {"\x1b[7~", Ext(0x47)},
    {"\x1b[F", Ext(0x4F)}, {"\x1b[4~", Ext(0x4F)}, {"\x1b[5~", Ext(0x49)}, {"\x1b[6~", Ext(0x51)},
    {"\x1b[2~", Ext(0x52)}, {"\x1b[3~", Ext(0x53)}, {"\x1b[5;5~", Ext(0x84)}, {"\x1b[Z", Ext(0x0F)},
    // UTF-8 typed by the sysop.
    {"\xc3\xa9", "\x82"}, {"\xc3\xb1", "\xa4"}, {"\xe2\x94\x80", "\xc4"}, {"\xe2\x82\xac", ""},
    {"\x80" "a", "a"},
    // Unknown control sequences are dropped whole; keys around them survive.
    {"\x1b[99~x", "x"}, {"\x1b[200~", ""}, {"\x1b[1;9Z", ""}, {"ab\x1b[Acd", "ab" + Ext(0x48) + "cd"},
    {"\x1bOPq\x1b[[B", Ext(0x3B) + "q" + Ext(0x3C)},
};

}  // namespace

TEST(KeyDecoder, SequencesInOnePiece) {
  for (const Case& c : kCases) {
    platform::KeyDecoder d;
    d.Feed(c.bytes, 0);
    d.Expire(1000);
    EXPECT_EQ(Drain(d), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, SequencesByteByByte) {
  for (const Case& c : kCases) {
    platform::KeyDecoder d;
    uint64_t t = 0;
    for (char b : c.bytes) d.Feed(std::string(1, b), t += 5);
    d.Expire(t + 1000);
    EXPECT_EQ(Drain(d), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsFiftyMillisecondsAfterTheLastByte) {
  platform::KeyDecoder d;
  EXPECT_EQ(d.MillisecondsToDeadline(0), -1);
  d.Feed("\x1b", 100);
  EXPECT_EQ(d.MillisecondsToDeadline(110), 40);
  d.Expire(149);
  EXPECT_FALSE(d.HasKey());
  d.Feed("[", 140);  // the sequence goes on: its time starts again
  d.Expire(170);
  EXPECT_FALSE(d.HasKey());
  d.Feed("B", 180);
  EXPECT_EQ(Drain(d), Ext(0x50));

  d.Feed("\x1b", 300);
  d.Expire(350);
  EXPECT_EQ(Drain(d), "\x1b");
  d.Feed("a", 400);  // too late to be Alt-A
  EXPECT_EQ(Drain(d), "a");
  EXPECT_EQ(d.MillisecondsToDeadline(400), -1);
}

TEST(KeyDecoder, BoundsWhatComesFromOutside) {
  platform::KeyDecoder d;
  d.Feed("\x1b[" + std::string(100, '1'), 0);  // never finishes
  d.Feed(std::string(platform::KeyDecoder::kMaxKeys + 100, 'k'), 0);
  d.Expire(1000);
  std::string keys = Drain(d);
  EXPECT_EQ(keys.size(), platform::KeyDecoder::kMaxKeys);
  d.Feed("\x1b[A", 2000);
  EXPECT_EQ(Drain(d), Ext(0x48));
}

TEST(KeyDecoder, NoiseNeverSplitsAnExtendedKey) {
  // Extended keys come out as pairs, whatever the input and however full
  // the queue; the queue never passes its bound.
  std::string alphabet = "\x1b[O;0123~ABCDHPZahq\x7f\x08\r\n";
  alphabet += std::string("\0\x80\xc3\xa9\xe2\x94\xe3\xff", 8);
  uint32_t seed = 12345;
  platform::KeyDecoder d;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1103515245 + 12345;
      bytes.push_back(alphabet[(seed >> 16) % alphabet.size()]);
    }
    d.Feed(bytes, round * 100);
    d.Expire(round * 100 + 60);
    if (round % 20 != 19) continue;  // let the queue fill up between drains
    std::string keys = Drain(d);
    EXPECT_LE(keys.size(), platform::KeyDecoder::kMaxKeys);
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == '\0') {
        ASSERT_LT(++i, keys.size()) << "round " << round;
      }
  }
}
