// libFuzzer target: a caller's bytes through the UTF-8 layer of the link as
// a whole, arriving in reads of any size, with or without the terminal's
// question first. Invariants: whenever the layer says nothing is waiting,
// the line below holds nothing unread (the door's wait would sleep on it),
// so all input is delivered: with ,utf8 exactly what the decoder makes of
// the whole input, never more bytes than came. Built with -DKALVOR_FUZZ=ON.
//
// The first byte chooses the mode (bit 0: asked automatically, bit 1: an
// ANSI caller), the second the largest read.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line/link_charset.h"
#include "platform/line/utf8_caller.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A line whose reads bring what the kernel holds in pieces of a given size;
// what one read brought sits in the line's own buffer.
class ChunkedLine : public platform::Link {
 public:
  ChunkedLine(std::string_view input, std::size_t largestRead) : kernel_(input), largest_(largestRead) {}
  bool Open() override { return true; }
  void Send(uint8_t) override {}
  void Flush() override {}
  bool ByteWaiting() override {
    if (buffered_.empty() && !kernel_.empty()) {
      std::size_t n = 1 + (static_cast<uint8_t>(kernel_[0]) * 7u) % largest_;
      buffered_.append(kernel_.substr(0, n));
      kernel_.remove_prefix(std::min(n, kernel_.size()));
    }
    return !buffered_.empty();
  }
  uint8_t Receive() override {
    if (buffered_.empty()) return 0;
    auto b = static_cast<uint8_t>(buffered_[0]);
    buffered_.erase(0, 1);
    return b;
  }
  std::size_t ReceiveSome(char* buffer, std::size_t max) override {
    std::size_t n = buffered_.copy(buffer, max);
    buffered_.erase(0, n);
    return n;
  }
  bool Carrier() override { return true; }
  void DropDtr() override {}
  int PollFd() const override { return -1; }

  bool Unread() const { return !buffered_.empty(); }
  bool Arriving() const { return !kernel_.empty(); }

 private:
  std::string_view kernel_;
  std::string buffered_;
  std::size_t largest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool automatic = data[0] & 1, ansi = data[0] & 2;
  std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto owned = std::make_unique<ChunkedLine>(input, 1 + data[1] * 32u);
  ChunkedLine& line = *owned;
  std::unique_ptr<platform::Link> link = WithCharset(std::move(owned), automatic ? platform::LinkCharset::kAuto : platform::LinkCharset::kUtf8);
  Check(link->Open());
  link->SetCallerTerminal(ansi);
  // The answer is awaited while input comes; without more input the door
  // would wait out the second, which this target does not.
  while (link->CharsetAnswerWait() > 0)
    if (!line.Arriving()) return 0;

  std::string delivered;
  for (;;) {
    while (link->ByteWaiting()) delivered.push_back(static_cast<char>(link->Receive()));
    Check(!line.Unread());
    if (!line.Arriving()) break;  // else the wait wakes for what arrives
  }
  Check(delivered.size() <= input.size());
  if (!automatic) {
    platform::Utf8CallerCodec whole;
    std::string expected;
    whole.Decode(input, expected);
    Check(delivered == expected);
  }
  return 0;
}
