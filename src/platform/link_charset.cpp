/*
 * Wraps a line so that the door goes on working in code page 437 while a UTF-8 caller is served in
 * UTF-8. Output is encoded on its way to the inner line; input is gathered raw, decoded into a
 * buffer and handed out from there byte by byte. Whether to convert is given to WithCharset or
 * found by a probe in Open, and transparent mode suspends it both ways.
 */
#include "platform/link_charset.h"

#include <poll.h>

#include <chrono>
#include <string>

#include "platform/link_forwarding.h"
#include "platform/utf8_caller.h"

namespace {

constexpr auto kProbeWait = std::chrono::seconds(1);
// What a caller may type while the probe waits, kept for the door.
constexpr std::size_t kProbeHeld = 256;

class CharsetLink : public ForwardingLink {
 public:
  CharsetLink(std::unique_ptr<Link> line, bool utf8, bool probe)
      : ForwardingLink(std::move(line)), utf8_(utf8), probe_(probe) {}

  bool Open() override {
    if (!line_->Open()) return false;
    if (probe_) {
      // Cleared first, so that a second Open does not ask again.
      probe_ = false;
      utf8_ = Probe();
    }
    return line_->Carrier();
  }

  void Send(uint8_t b) override {
    if (!Converting()) return line_->Send(b);
    std::string out;
    Utf8CallerCodec::Encode(b, out);
    line_->Send(out);
  }
  void Send(std::string_view bytes) override {
    if (!Converting()) return line_->Send(bytes);
    std::string out;
    Utf8CallerCodec::Encode(bytes, out);
    line_->Send(out);
  }

  // False can also mean that bytes came but were only part of a sequence, which the codec keeps
  // until the rest arrives.
  bool ByteWaiting() override {
    if (pos_ < input_.size()) return true;
    input_.clear();
    pos_ = 0;
    // What the probe held back is older than anything on the line, so it goes first.
    std::string raw = std::move(held_);
    held_.clear();
    while (raw.size() < kProbeHeld && line_->ByteWaiting()) raw.push_back(static_cast<char>(line_->Receive()));
    if (Converting()) codec_.Decode(raw, input_);
    else input_ = std::move(raw);
    return !input_.empty();
  }

  uint8_t Receive() override {
    if (pos_ >= input_.size()) return 0;
    return static_cast<uint8_t>(input_[pos_++]);
  }

  bool SpeaksUtf8() const override { return utf8_; }

  // A relayed program's bytes pass untouched, after what the door had
  // received already.
  void SetTransparent(bool on) override {
    transparent_ = on;
    line_->SetTransparent(on);
  }
  std::size_t ReceiveSome(char* buffer, std::size_t max) override {
    // The base loop calls this class's ByteWaiting and Receive, so these bytes come out decoded.
    if (!transparent_) return Link::ReceiveSome(buffer, max);
    std::size_t n = 0;
    // Empties input_ and then held_ before the line is read, which keeps the caller's bytes in
    // order.
    while (n < max && (pos_ < input_.size() || !held_.empty())) {
      if (pos_ < input_.size()) buffer[n++] = input_[pos_++];
      else ByteWaiting();
    }
    return n < max ? n + line_->ReceiveSome(buffer + n, max - n) : n;
  }
  void Queue(std::string_view bytes) override {
    if (!Converting()) return line_->Queue(bytes);
    std::string out;
    Utf8CallerCodec::Encode(bytes, out);
    line_->Queue(out);
  }

 private:
  bool Converting() const { return utf8_ && !transparent_; }

  // Sends the probe and waits for the cursor report; what else the caller
  // sent meanwhile is kept for the door.
  bool Probe() {
    line_->Send(Utf8ProbeText());
    line_->Flush();
    auto deadline = std::chrono::steady_clock::now() + kProbeWait;
    while (line_->Carrier() && held_.size() < kProbeHeld) {
      while (held_.size() < kProbeHeld && line_->ByteWaiting()) held_.push_back(static_cast<char>(line_->Receive()));
      // Column 2 gives true, 3 gives false; no report within a second, or 256 other bytes, gives
      // false too.
      if (std::optional<int> column = TakeCursorColumn(held_)) return *column == kUtf8ProbeColumn;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd readable{line_->PollFd(), POLLIN, 0};
      poll(&readable, 1, static_cast<int>(left.count()));
    }
    return false;
  }

  bool utf8_;
  bool probe_;
  bool transparent_ = false;
  Utf8CallerCodec codec_;
  std::string held_;
  std::string input_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Link> WithCharset(std::unique_ptr<Link> line, LinkCharset charset) {
  if (!line || charset == LinkCharset::kCp437) return line;
  return std::make_unique<CharsetLink>(std::move(line), charset == LinkCharset::kUtf8,
                                       charset == LinkCharset::kAuto);
}
