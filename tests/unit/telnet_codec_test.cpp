/*
 * Checks how the codec turns raw Telnet bytes into caller data, what it answers to option
 * requests, and how it escapes outgoing bytes. Table cases are decoded whole, cut in two and byte
 * by byte, and must give the same data each time. Decode appends data to the string it is given,
 * while answers collect inside the codec until TakeReplies fetches them. Whether Offer was called
 * first matters: a DO or WILL that answers the offer gets no reply, but the same bytes without an
 * offer are a request and are answered.
 */
#include "platform/line/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These are kept as char, so they compare equal to bytes taken from a std::string even where char
// is signed and 0xFF is negative.
constexpr char IAC = '\xFF', DONT = '\xFE', DO = '\xFD', WONT = '\xFC', WILL = '\xFB';
constexpr char SB = '\xFA', SE = '\xF0';
constexpr char BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// Building from a list keeps zero bytes, which matter here because BINARY is 0; a std::string made
// from a plain literal would end at the first one.
std::string S(std::initializer_list<char> bytes) { return std::string(bytes); }

// The input is what the caller sends, data is what the door should see of it, and replies is what
// goes back. The offer's own bytes are not part of replies, since Offer returns them directly.
struct DecodeCase {
  const char* name;
  std::string input;
  std::string data;
  std::string replies;
};

// Cases run against a codec that has made its offer, as the link does.
const std::vector<DecodeCase> kDecodeCases = {
    {"plain text", "hello", "hello", ""},
    {"CR LF is CR", "a\r\nb", "a\rb", ""},
    {"CR NUL is CR", S({'a', '\r', 0, 'b'}), "a\rb", ""},
    {"bare CR stays", "a\rb", "a\rb", ""},
    {"CR CR LF", "\r\r\n", "\r\r", ""},
    {"LF alone stays", "a\nb", "a\nb", ""},
    {"NUL alone stays", S({'a', 0}), S({'a', 0}), ""},
    {"doubled IAC is one 0xFF", S({'x', IAC, IAC, 'y'}), "x\xFFy", ""},
    {"simple commands dropped", S({'a', IAC, '\xF1', IAC, '\xF6', IAC, '\xF9', IAC, '\xF4', 'b'}), "ab", ""},
    {"CR, command, LF", S({'\r', IAC, '\xF1', '\n', 'z'}), "\rz", ""},
    {"answers to our offer get no reply",
     S({IAC, DO, ECHO_, IAC, DO, SGA, IAC, WILL, SGA, IAC, DO, BINARY, IAC, WILL, BINARY, 'k'}), "k", ""},
    {"refusals of our offer get no reply",
     S({IAC, DONT, ECHO_, IAC, WONT, BINARY, IAC, DONT, BINARY, 'k'}), "k", ""},
    {"unknown DO refused", S({IAC, DO, TTYPE}), "", S({IAC, WONT, TTYPE})},
    {"unknown WILL refused", S({IAC, WILL, NAWS}), "", S({IAC, DONT, NAWS})},
    {"caller echo refused", S({IAC, WILL, ECHO_}), "", S({IAC, DONT, ECHO_})},
    {"unknown DONT and WONT ignored", S({IAC, DONT, TTYPE, IAC, WONT, NAWS}), "", ""},
    {"subnegotiation skipped",
     S({'a', IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE, 'b'}), "ab", ""},
    {"IAC IAC inside subnegotiation", S({IAC, SB, TTYPE, IAC, IAC, 'q', IAC, SE, 'c'}), "c", ""},
    {"stray SE dropped", S({IAC, SE, 'd'}), "d", ""},
};

// Offer has to run before Decode: without it, DO ECHO_ in the table would count as a new request
// and draw a WILL. The replies argument is overwritten, so one string can serve several calls.
std::string DecodeWhole(const std::string& input, std::string& replies) {
  platform::TelnetCodec codec;
  codec.Offer();
  std::string data;
  codec.Decode(input, data);
  replies = codec.TakeReplies();
  return data;
}

TEST(TelnetCodecTest, DecodesAndAnswers) {
  for (const DecodeCase& c : kDecodeCases) {
    std::string replies;
    EXPECT_EQ(DecodeWhole(c.input, replies), c.data) << c.name;
    EXPECT_EQ(replies, c.replies) << c.name;
  }
}

// The link reads whatever arrived: every command may be cut anywhere.
TEST(TelnetCodecTest, SameResultWhenSplitAtEveryByte) {
  for (const DecodeCase& c : kDecodeCases) {
    // The cut runs from 0 to the full size, so the first or the second piece may also be empty.
    // For IAC DO TTYPE, cut 1 leaves a lone IAC and cut 2 leaves IAC DO; the codec has to remember
    // either until the next call.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      platform::TelnetCodec codec;
      codec.Offer();
      std::string data;
      codec.Decode(std::string_view(c.input).substr(0, cut), data);
      codec.Decode(std::string_view(c.input).substr(cut), data);
      EXPECT_EQ(data, c.data) << c.name << " cut at " << cut;
      EXPECT_EQ(codec.TakeReplies(), c.replies) << c.name << " cut at " << cut;
    }
    platform::TelnetCodec codec;
    codec.Offer();
    std::string data;
    // One byte per call forces any state inside a command or after a CR to survive between calls.
    // Only the data is compared in this pass.
    for (char b : c.input) codec.Decode(std::string_view(&b, 1), data);
    EXPECT_EQ(data, c.data) << c.name << " byte by byte";
  }
}

TEST(TelnetCodecTest, OffersEchoSuppressGoAheadAndBinary) {
  platform::TelnetCodec codec;
  EXPECT_EQ(codec.Offer(), S({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY,
                              IAC, DO, BINARY}));
  std::string data;
  // DO and DONT speak about our side and WILL and WONT about the caller's, hence the separate
  // LocalEnabled and RemoteEnabled. An offered option counts as enabled only once the other end
  // agrees, so the DONT leaves ECHO_ off.
  codec.Decode(S({IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DONT, ECHO_}), data);
  EXPECT_TRUE(codec.LocalEnabled(BINARY));
  EXPECT_TRUE(codec.RemoteEnabled(BINARY));
  EXPECT_FALSE(codec.LocalEnabled(ECHO_));
}

TEST(TelnetCodecTest, ChangesAskedByTheCallerAreAnsweredOnce) {
  struct Case {
    const char* name;
    std::string input;
    std::string replies;
  };
  const std::vector<Case> cases = {
      // Without our offer, every welcome request is agreed to once.
      {"DO SGA twice", S({IAC, DO, SGA, IAC, DO, SGA}), S({IAC, WILL, SGA})},
      {"WILL BINARY twice", S({IAC, WILL, BINARY, IAC, WILL, BINARY}), S({IAC, DO, BINARY})},
      {"on, off, off", S({IAC, DO, ECHO_, IAC, DONT, ECHO_, IAC, DONT, ECHO_}),
       S({IAC, WILL, ECHO_, IAC, WONT, ECHO_})},
      {"WILL then WONT", S({IAC, WILL, SGA, IAC, WONT, SGA}), S({IAC, DO, SGA, IAC, DONT, SGA})},
      {"unknown asked again", S({IAC, DO, TTYPE, IAC, DO, TTYPE}),
       S({IAC, WONT, TTYPE, IAC, WONT, TTYPE})},
  };
  // Replies go out only when an option changes state. In "on, off, off" the first DONT turns ECHO_
  // off and gets WONT, while the second finds it off already and gets nothing. A refused unknown
  // option has no state to change, so TTYPE asked twice is refused twice.
  for (const Case& c : cases) {
    platform::TelnetCodec codec;
    std::string data;
    codec.Decode(c.input, data);
    EXPECT_EQ(codec.TakeReplies(), c.replies) << c.name;
    EXPECT_EQ(data, "") << c.name;
  }
}

// Two codecs wired together settle after one round: no negotiation loop.
TEST(TelnetCodecTest, TwoEndsSettle) {
  // Only the door makes an offer; the caller's codec just answers, so both roles run through the
  // same code.
  platform::TelnetCodec door, caller;
  std::string toCaller = door.Offer(), toDoor, data;
  for (int round = 0; round < 4; ++round) {
    caller.Decode(toCaller, data);
    toDoor = caller.TakeReplies();
    door.Decode(toDoor, data);
    toCaller = door.TakeReplies();
  }
  // Both strings hold what the last of the four rounds produced. Empty ones mean that neither end
  // still answers the other, and that TakeReplies hands out a reply once only.
  EXPECT_EQ(toCaller, "");
  EXPECT_EQ(toDoor, "");
  EXPECT_EQ(data, "");
  EXPECT_TRUE(door.LocalEnabled(BINARY));
  EXPECT_TRUE(door.RemoteEnabled(BINARY));
  EXPECT_TRUE(door.LocalEnabled(SGA));
}

TEST(TelnetCodecTest, RepliesToAFloodStayBounded) {
  platform::TelnetCodec codec;
  std::string flood, data;
  // Each request would earn a three-byte refusal, 30000 bytes in all if nothing limited them.
  for (int i = 0; i < 10000; ++i) flood += S({IAC, DO, TTYPE});
  codec.Decode(flood, data);
  std::string replies = codec.TakeReplies();
  EXPECT_LE(replies.size(), platform::TelnetCodec::kMaxReplies);
  EXPECT_EQ(replies.substr(0, 3), S({IAC, WONT, TTYPE}));
  // A size divisible by 3 shows that the limit falls between commands: half a command would make
  // the receiver take the next byte as its option.
  EXPECT_EQ(replies.size() % 3, 0u);
}

// A subnegotiation up to the bound is skipped whole; one that never ends is
// given up at the bound, and the caller's later bytes come through.
TEST(TelnetCodecTest, SubnegotiationIsBounded) {
  const std::string longest(platform::TelnetCodec::kMaxSubnegotiation - 1, 'x');
  std::string replies;
  EXPECT_EQ(DecodeWhole(S({IAC, SB}) + longest + S({IAC, SE}) + "ok", replies), "ok");

  const std::string endless = S({IAC, SB}) + std::string(1 << 20, 'x');
  std::string data = DecodeWhole(endless + "hello", replies);
  // Of the 1048576 x's, the codec swallows kMaxSubnegotiation + 1 before giving up, and the rest
  // arrive as data. The 2 removes IAC SB and the 5 adds "hello".
  EXPECT_EQ(data.size(), endless.size() - 2 - platform::TelnetCodec::kMaxSubnegotiation - 1 + 5);
  EXPECT_EQ(data.substr(data.size() - 5), "hello");
}

TEST(TelnetCodecTest, EncodeDoublesIacOnly) {
  platform::TelnetCodec codec;
  std::string out;
  // Line ends and zero bytes go out unchanged, with no NUL added after a bare CR, so these 8 bytes
  // become 10 through the two doubled IACs alone.
  for (char c : S({'a', IAC, '\r', '\n', 0, '\r', 'b', IAC})) codec.Encode(static_cast<uint8_t>(c), out);
  EXPECT_EQ(out, S({'a', IAC, IAC, '\r', '\n', 0, '\r', 'b', IAC, IAC}));
}

// A run is escaped as its bytes one by one would be.
TEST(TelnetCodecTest, EncodingARunDoublesEachIac) {
  const std::string runs[] = {"", "plain text", S({IAC}), S({IAC, IAC}), S({'a', IAC, 'b', IAC, IAC, 'c'}),
                              S({IAC, 'x', 0, '\r'})};
  for (const std::string& run : runs) {
    platform::TelnetCodec codec;
    // Starting with "kept" proves that encoding a run appends to the output and does not replace
    // it.
    std::string one, whole = "kept";
    for (char c : run) codec.Encode(static_cast<uint8_t>(c), one);
    codec.Encode(std::string_view(run), whole);
    EXPECT_EQ(whole, "kept" + one);
  }
}

}  // namespace
