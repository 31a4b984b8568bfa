// libFuzzer target: any bytes from a caller through the telnet layer. The
// data is never longer than the input, the answers stay bounded and are
// whole commands, and a split anywhere changes nothing. Built and run like
// every target (scripts/fuzz; see local_render_fuzz.cpp).
//
// The first byte chooses the split point and whether the offer was made.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/line/telnet_codec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckReplies(const std::string& replies) {
  Check(replies.size() <= platform::TelnetCodec::kMaxReplies && replies.size() % 3 == 0);
  for (std::size_t i = 0; i < replies.size(); i += 3) {
    Check(static_cast<uint8_t>(replies[i]) == platform::TelnetCodec::kIac);
    uint8_t verb = static_cast<uint8_t>(replies[i + 1]);
    Check(verb >= platform::TelnetCodec::kWill && verb <= platform::TelnetCodec::kDont);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes + 1), size - 1);
  bool offer = bytes[0] & 0x80;
  std::size_t cut = input.empty() ? 0 : (bytes[0] & 0x7F) % (input.size() + 1);

  platform::TelnetCodec whole, split;
  if (offer) {
    whole.Offer();
    split.Offer();
  }
  std::string wholeData, splitData;
  whole.Decode(input, wholeData);
  split.Decode(input.substr(0, cut), splitData);
  std::string splitReplies = split.TakeReplies();
  split.Decode(input.substr(cut), splitData);
  splitReplies += split.TakeReplies();
  std::string wholeReplies = whole.TakeReplies();

  Check(wholeData.size() <= input.size());
  Check(wholeData == splitData);
  CheckReplies(wholeReplies);
  if (wholeReplies.size() + 3 <= platform::TelnetCodec::kMaxReplies) Check(wholeReplies == splitReplies);

  // What the door sends is read back as it was (CR LF and CR NUL aside).
  if (input.find('\r') == std::string_view::npos) {
    std::string encoded, decoded;
    for (char c : input) whole.Encode(static_cast<uint8_t>(c), encoded);
    platform::TelnetCodec reader;
    reader.Decode(encoded, decoded);
    Check(decoded == input);
  }
  return 0;
}
