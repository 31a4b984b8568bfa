/*
 * Calls go straight to line_ when there is one and otherwise get a neutral answer: false, 0, -1 or
 * an empty string. The stall limit, the services and the output wait callback are also stored
 * here, so a derived class that fills line_ later can call PassOn() to bring the new line up to
 * date. Other settings, such as the terminal kind and transparency, are not stored and reach only
 * a line that is already there.
 */
#pragma once
// A link that passes every operation to the line it holds; the layers over a
// line (the default line made late, the character set) override what they
// change. Without a line nothing is sent and nothing waits.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/link.h"

namespace platform {

class ForwardingLink : public Link {
 public:
  explicit ForwardingLink(std::unique_ptr<Link> line = nullptr) : line_(std::move(line)) {}

  bool Open() override { return line_ && line_->Open(); }
  std::string OpenError() const override { return line_ ? line_->OpenError() : std::string(); }
  void Send(uint8_t b) override {
    if (line_) line_->Send(b);
  }
  void Send(std::string_view bytes) override {
    if (line_) line_->Send(bytes);
  }
  void Flush() override {
    if (line_) line_->Flush();
  }
  bool ByteWaiting() override { return line_ && line_->ByteWaiting(); }
  uint8_t Receive() override { return line_ ? line_->Receive() : 0; }
  bool InputBuffered() const override { return line_ && line_->InputBuffered(); }
  bool Carrier() override { return line_ && line_->Carrier(); }
  void DropDtr() override {
    if (line_) line_->DropDtr();
  }
  // With -1 the idle wait leaves the line out of its poll set.
  int PollFd() const override { return line_ ? line_->PollFd() : -1; }
  bool SpeaksUtf8() const override { return line_ && line_->SpeaksUtf8(); }
  void SetCallerTerminal(bool ansi) override {
    if (line_) line_->SetCallerTerminal(ansi);
  }
  int CharsetAnswerWait() override { return line_ ? line_->CharsetAnswerWait() : 0; }
  uint64_t InputLooks() const override { return line_ ? line_->InputLooks() : 0; }
  void SetTransparent(bool on) override {
    if (line_) line_->SetTransparent(on);
  }
  std::size_t ReceiveSome(char* buffer, std::size_t max) override {
    return line_ ? line_->ReceiveSome(buffer, max) : 0;
  }
  void Queue(std::string_view bytes) override {
    if (line_) line_->Queue(bytes);
  }
  void PushOutput() override {
    if (line_) line_->PushOutput();
  }
  std::size_t PendingOutput() const override { return line_ ? line_->PendingOutput() : 0; }
  int OutputFd() const override { return line_ ? line_->OutputFd() : -1; }
  // Kept for a line made later.
  void SetStallLimit(unsigned seconds) override {
    stallSeconds_ = seconds;
    if (line_) line_->SetStallLimit(seconds);
  }
  // The line's own value counts once there is a line; before that the stored one, with 0 when none
  // was set.
  unsigned StallLimit() const override { return line_ ? line_->StallLimit() : stallSeconds_.value_or(0); }
  void SetServices(Idle* idle, ProgramEnd* end) override {
    idle_ = idle;
    end_ = end;
    if (line_) line_->SetServices(idle, end);
  }
  void SetOutputWaitService(std::function<void()> serve) override {
    // Copied, not moved, because the parameter is still needed for the line below.
    serve_ = serve;
    if (line_) line_->SetOutputWaitService(std::move(serve));
  }

 protected:
  // Gives a line made later what this one was given.
  void PassOn() {
    // line_ is used unchecked here, so it must be set first. Without a stored limit the new line
    // keeps its own default.
    if (stallSeconds_) line_->SetStallLimit(*stallSeconds_);
    line_->SetServices(idle_, end_);
    line_->SetOutputWaitService(serve_);
  }

  std::unique_ptr<Link> line_;
  // Empty until SetStallLimit() is called, which keeps an explicit 0 apart from no setting.
  std::optional<unsigned> stallSeconds_;
  Idle* idle_ = nullptr;
  ProgramEnd* end_ = nullptr;
  std::function<void()> serve_;
};

}  // namespace platform
