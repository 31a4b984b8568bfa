#include "platform/line/telnet_codec.h"

namespace platform {

namespace {

constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';

bool WeDo(uint8_t option) {
  return option == TelnetCodec::kBinary || option == TelnetCodec::kEcho ||
         option == TelnetCodec::kSuppressGoAhead;
}

// The caller echoing locally would double every key, so only binary and
// suppress-go-ahead are welcome from its side.
bool WeAccept(uint8_t option) {
  return option == TelnetCodec::kBinary || option == TelnetCodec::kSuppressGoAhead;
}

}  // namespace

std::string TelnetCodec::Offer() {
  std::string out;
  auto request = [&](uint8_t verb, uint8_t option) {
    OptionState& side = verb == kWill ? local_[option] : remote_[option];
    side.requested = true;
    out += {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
  };
  request(kWill, kEcho);
  request(kWill, kSuppressGoAhead);
  request(kDo, kSuppressGoAhead);
  request(kWill, kBinary);
  request(kDo, kBinary);
  return out;
}

void TelnetCodec::Reply(uint8_t verb, uint8_t option) {
  if (replies_.size() + 3 > kMaxReplies) return;
  replies_ += {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string TelnetCodec::TakeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

// A change the caller asks for is answered only when it changes our state
// and was not our own request coming back; a request for the state we are
// in gets no answer. That is what keeps two ends from negotiating for ever.
void TelnetCodec::Command(uint8_t verb, uint8_t option) {
  bool asksUs = verb == kDo || verb == kDont;
  bool enable = verb == kDo || verb == kWill;
  OptionState& side = asksUs ? local_[option] : remote_[option];
  bool allowed = asksUs ? WeDo(option) : WeAccept(option);
  uint8_t yes = asksUs ? kWill : kDo;
  uint8_t no = asksUs ? kWont : kDont;

  bool wasRequested = side.requested;
  side.requested = false;
  if (enable && !allowed) {
    Reply(no, option);
    return;
  }
  if (side.enabled == enable) return;
  side.enabled = enable;
  if (!wasRequested) Reply(enable ? yes : no, option);
}

std::string TelnetCodec::SetTransparent(bool on) {
  transparent_ = on;
  afterCr_ = false;
  std::string out;
  if (!on) return out;
  auto request = [&](uint8_t verb, OptionState& side) {
    if (side.enabled || side.requested) return;
    side.requested = true;
    out += {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(kBinary)};
  };
  request(kWill, local_[kBinary]);
  request(kDo, remote_[kBinary]);
  return out;
}

void TelnetCodec::Decode(std::string_view input, std::string& data) {
  bool binary = transparent_ && remote_[kBinary].enabled;
  auto emit = [&](uint8_t b) {
    if (binary) {
      data.push_back(static_cast<char>(b));
      return;
    }
    if (afterCr_ && (b == 0 || b == kLf)) {
      afterCr_ = false;
      return;
    }
    afterCr_ = b == kCr;
    data.push_back(static_cast<char>(b));
  };
  for (char c : input) {
    uint8_t b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (b == kIac) state_ = State::kIac;
        else emit(b);
        break;
      case State::kIac:
        if (b == kIac) {
          emit(b);
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kVerb;
        } else {
          // SB opens a subnegotiation; every other command (NOP, DM, BRK,
          // IP, AO, AYT, EC, EL, GA, a stray SE) is dropped.
          state_ = b == kSb ? State::kSub : State::kData;
          subLength_ = 0;
        }
        break;
      case State::kVerb:
        Command(verb_, b);
        state_ = State::kData;
        break;
      case State::kSub:
        // Nothing we offer takes a subnegotiation: its bytes are skipped,
        // not stored, so a long one costs no memory.
        if (b == kIac) state_ = State::kSubIac;
        else if (++subLength_ > kMaxSubnegotiation) state_ = State::kData;
        break;
      case State::kSubIac:
        state_ = b == kSe ? State::kData : State::kSub;
        if (++subLength_ > kMaxSubnegotiation) state_ = State::kData;
        break;
    }
  }
}

void TelnetCodec::Encode(uint8_t b, std::string& out) {
  if (b == kIac) out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(b));
}

void TelnetCodec::Encode(std::string_view bytes, std::string& out) {
  for (;;) {
    const std::size_t iac = bytes.find(static_cast<char>(kIac));
    if (iac == std::string_view::npos) {
      out += bytes;
      return;
    }
    out += bytes.substr(0, iac + 1);
    out.push_back(static_cast<char>(kIac));
    bytes.remove_prefix(iac + 1);
  }
}

}  // namespace platform
