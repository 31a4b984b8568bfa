#include "platform/line/link_charset.h"

#include <chrono>
#include <string>

#include "platform/line/link_forwarding.h"
#include "platform/line/utf8_caller.h"

namespace platform {

namespace {

constexpr auto kProbeWait = std::chrono::milliseconds(1000);
// What a caller may type while the probe waits, kept for the door.
constexpr std::size_t kProbeHeld = 256;
// Reads of the line one look may take while they decode to nothing (stray
// bytes of a flood); the rest waits for the next look, and the wait wakes
// for it since the line's own buffer is empty then.
constexpr int kReadsPerLook = 16;

class CharsetLink : public ForwardingLink {
 public:
  CharsetLink(std::unique_ptr<Link> line, bool utf8, bool ask)
      : ForwardingLink(std::move(line)), utf8_(utf8), ask_(ask) {}

  // A plain terminal is never asked: the question would show as garbage.
  void SetCallerTerminal(bool ansi) override {
    codec_.SetAnsi(ansi);
    if (!ask_) return;
    ask_ = false;
    if (!ansi) return;
    line_->Send(Utf8ProbeText());
    line_->Flush();
    deadline_ = std::chrono::steady_clock::now() + kProbeWait;
    asking_ = true;
  }

  int CharsetAnswerWait() override {
    if (asking_) TakeAnswer();
    if (!asking_) return 0;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !line_->Carrier()) {
      asking_ = false;
      return 0;
    }
    return static_cast<int>(left.count());
  }

  void Send(uint8_t b) override { Send(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
  void Send(std::string_view bytes) override {
    if (!Converting()) return line_->Send(bytes);
    std::string out;
    codec_.Encode(bytes, out);
    line_->Send(out);
  }
  void Queue(std::string_view bytes) override {
    if (!Converting()) return line_->Queue(bytes);
    std::string out;
    codec_.Encode(bytes, out);
    line_->Queue(out);
  }

  // Everything one read brought is decoded at once; a look that decodes to
  // nothing reads on, so no input sits unseen in the line's buffer.
  bool ByteWaiting() override {
    if (asking_ && (TakeAnswer(), asking_)) return false;
    if (pos_ < input_.size()) return true;
    input_.clear();
    pos_ = 0;
    if (!held_.empty()) {
      Take(held_);
      held_.clear();
    }
    for (int reads = 0; input_.empty() && reads < kReadsPerLook && line_->ByteWaiting(); ++reads) {
      char chunk[4096];
      Take(std::string_view(chunk, line_->ReceiveSome(chunk, sizeof chunk)));
    }
    return !input_.empty();
  }

  uint8_t Receive() override {
    if (pos_ >= input_.size()) return 0;
    return static_cast<uint8_t>(input_[pos_++]);
  }
  bool InputBuffered() const override { return pos_ < input_.size() || !held_.empty() || line_->InputBuffered(); }

  bool SpeaksUtf8() const override { return utf8_; }

  // A relayed program's bytes pass untouched, after what the door had
  // received already.
  void SetTransparent(bool on) override {
    transparent_ = on;
    line_->SetTransparent(on);
  }
  std::size_t ReceiveSome(char* buffer, std::size_t max) override {
    if (!transparent_) return Link::ReceiveSome(buffer, max);
    std::size_t n = input_.copy(buffer, max, pos_);
    pos_ += n;
    std::size_t held = held_.copy(buffer + n, max - n);
    held_.erase(0, held);
    n += held;
    return n < max ? n + line_->ReceiveSome(buffer + n, max - n) : n;
  }

 private:
  bool Converting() const { return utf8_ && !transparent_; }

  void Take(std::string_view raw) {
    if (Converting()) codec_.Decode(raw, input_);
    else input_.append(raw);
  }

  // Reads what came while the probe waits and settles the character set
  // when the cursor report is there; what else the caller sent is kept.
  void TakeAnswer() {
    while (held_.size() < kProbeHeld && line_->ByteWaiting()) {
      char chunk[kProbeHeld];
      held_.append(chunk, line_->ReceiveSome(chunk, kProbeHeld - held_.size()));
    }
    if (std::optional<int> column = TakeCursorColumn(held_)) {
      utf8_ = *column == kUtf8ProbeColumn;
      asking_ = false;
    } else if (held_.size() >= kProbeHeld) {
      asking_ = false;
    }
  }

  bool utf8_;
  bool ask_;
  bool asking_ = false;
  bool transparent_ = false;
  std::chrono::steady_clock::time_point deadline_;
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

}  // namespace platform
