#pragma once
// The buffered link over file descriptors that every back end shares. A back
// end only opens its line (and, for a serial port, reads DCD and lowers DTR);
// buffering, the telnet layer and the carrier watch live here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/result.h"
#include "platform/link.h"
#include "platform/line/link_output.h"
#include "platform/line/link_terminal_mode.h"
#include "platform/line/telnet_codec.h"

namespace platform {

class FdLink : public Link {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  explicit FdLink(bool telnet) : telnet_(telnet) {}
  ~FdLink() override;
  FdLink(const FdLink&) = delete;
  FdLink& operator=(const FdLink&) = delete;

  // Opens the line once; later calls (after a transfer program) keep it.
  bool Open() override;
  std::string OpenError() const override { return openError_; }
  void Send(uint8_t b) override;
  void Send(std::string_view bytes) override;
  void Flush() override;
  bool ByteWaiting() override;
  uint8_t Receive() override;
  bool InputBuffered() const override { return inputPos_ < input_.size(); }
  bool Carrier() override;
  void DropDtr() override;
  int PollFd() const override { return in_; }
  uint64_t InputLooks() const override { return inputLooks_; }
  void SetTransparent(bool on) override;
  std::size_t ReceiveSome(char* buffer, std::size_t max) override;
  void Queue(std::string_view bytes) override;
  std::size_t PendingOutput() const override { return output_.Pending(); }
  int OutputFd() const override { return out_; }
  void SetStallLimit(unsigned seconds) override { output_.SetStallLimit(seconds); }
  unsigned StallLimit() const override { return output_.StallLimit(); }
  void SetServices(Idle* idle, ProgramEnd* end) override {
    end_ = end;
    output_.SetServices(idle, end);
  }
  void SetOutputWaitService(std::function<void()> serve) override { output_.SetWaitService(std::move(serve)); }

  // write() calls made so far, for the benchmark of output batching.
  uint64_t WriteCalls() const { return output_.WriteCalls(); }

 protected:
  struct Line {
    int in = -1;
    int out = -1;
    bool owned = false;             // closed with the link
    bool keepPortSettings = false;  // a serial port set up by the BBS
  };
  // Opens the line or says why it cannot.
  virtual core::Result<Line> OpenLine() = 0;
  // The line's own carrier signal: DCD on a serial port.
  virtual bool LineCarrier(int fd) { return true; }
  // Lowers DTR; true when the line itself will drop the carrier (a modem),
  // false when the link must count as hung up now.
  virtual bool LowerDtr(int fd);

  ProgramEnd* end_ = nullptr;  // taken when a termination signal came

 private:
  void LoseCarrier();
  void Append(std::string_view bytes);  // telnet-escaped when telnet is on
  bool CheckLine();
  void ReadChunk();

  bool telnet_;
  std::string openError_;
  TelnetCodec codec_;
  int in_ = -1;
  int out_ = -1;
  bool owned_ = false;
  bool open_ = false;
  bool socket_ = false;
  bool carrier_ = false;
  bool transparent_ = false;
  int savedInFlags_ = 0;  // the input's flags before a transparent run
  LinkOutput output_;
  TerminalModes terminalModes_;
  std::string input_;
  std::size_t inputPos_ = 0;
  uint64_t inputLooks_ = 0;
};

}  // namespace platform
