#pragma once
// The telnet protocol (RFC 854, with the options of RFC 856 binary, 857 echo
// and 858 suppress-go-ahead) as a codec over bytes: it owns no descriptor, so
// the link feeds it what it read and sends what it gives back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class TelnetCodec {
 public:
  static constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
  static constexpr uint8_t kSb = 250, kSe = 240;
  static constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
  // Replies kept between two TakeReplies(); a peer flooding requests loses
  // the answers beyond this instead of growing the buffer.
  static constexpr std::size_t kMaxReplies = 1024;
  // A subnegotiation longer than this is given up: its bytes so far are
  // dropped and what follows counts as data again, so a peer that never
  // sends IAC SE cannot swallow the rest of the session.
  static constexpr std::size_t kMaxSubnegotiation = 1024;

  // The opening offer: WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
  std::string Offer();

  // Strips commands and negotiation from the caller's bytes and appends the
  // data to `data` (never more bytes than were fed). CR NUL and CR LF become
  // CR. Answers to negotiation collect for TakeReplies().
  void Decode(std::string_view input, std::string& data);
  std::string TakeReplies();

  // Appends one byte for the caller, 0xFF doubled. A bare CR goes out as it
  // is: clients take it as such, and the door's bytes stay the door's bytes.
  void Encode(uint8_t b, std::string& out);
  // The same for a run of bytes: appended in pieces between the IAC bytes.
  void Encode(std::string_view bytes, std::string& out);

  // A transparent run passes the caller's CR unchanged while the caller
  // sends in binary mode; the request for binary mode where it is off is
  // given back, to be sent.
  std::string SetTransparent(bool on);

  bool LocalEnabled(uint8_t option) const { return local_[option].enabled; }
  bool RemoteEnabled(uint8_t option) const { return remote_[option].enabled; }

 private:
  // One side of one option (RFC 1143 in short): its state and whether our
  // own request for a change is still unanswered.
  struct OptionState {
    bool enabled = false;
    bool requested = false;
  };
  enum class State : uint8_t { kData, kIac, kVerb, kSub, kSubIac };

  void Command(uint8_t verb, uint8_t option);
  void Reply(uint8_t verb, uint8_t option);

  OptionState local_[256];   // what we do (WILL/WONT)
  OptionState remote_[256];  // what the caller does (DO/DONT)
  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::size_t subLength_ = 0;  // bytes of the open subnegotiation
  bool afterCr_ = false;      // the last data byte decoded was CR
  bool transparent_ = false;
  std::string replies_;
};

}  // namespace platform
