#include "platform/line/link_fd.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/line/link_socket.h"
#include "platform/line/link_terminal_mode.h"
#include "platform/signals.h"

namespace platform {

namespace {

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

FdLink::~FdLink() {
  output_.Drain();
  output_.Detach();
  terminalModes_.RestoreAll();
  if (!owned_) return;
  if (in_ >= 0) close(in_);
  if (out_ >= 0 && out_ != in_) close(out_);
}

bool FdLink::Open() {
  if (open_) return carrier_;
  core::Result<Line> opened = OpenLine();
  openError_ = opened ? "" : opened.error();
  if (!opened) return false;
  const Line line = *opened;
  in_ = line.in;
  out_ = line.out;
  owned_ = line.owned;
  open_ = true;
  carrier_ = true;
  socket_ = IsSocket(out_);
  if (socket_) SetNoDelay(out_);
  // A terminal as the line would echo and cook the caller's keys.
  terminalModes_.MakeRaw(in_, line.keepPortSettings);
  if (out_ != in_) terminalModes_.MakeRaw(out_, line.keepPortSettings);
  output_.Attach(out_, socket_);
  if (telnet_) {
    output_.Bytes() = codec_.Offer();
    Flush();
  }
  return carrier_;
}

void FdLink::LoseCarrier() {
  carrier_ = false;
  output_.Clear();
}

// The carrier test made at every flush and poll.
bool FdLink::CheckLine() {
  if (!open_ || !carrier_) return false;
  if (HangupSignalled() || !LineCarrier(in_)) LoseCarrier();
  return carrier_;
}

bool FdLink::Carrier() { return CheckLine(); }

void FdLink::Send(uint8_t b) { Send(std::string_view(reinterpret_cast<const char*>(&b), 1)); }

void FdLink::Send(std::string_view bytes) {
  if (!open_ || !carrier_) return;
  std::size_t before = output_.Pending();
  Append(bytes);
  // Written at each new 4 KiB, as far as the line takes it; a line that
  // takes nothing holds the door here once the output's bound is reached.
  if (output_.Pending() / kBufferSize != before / kBufferSize) Flush();
  if (carrier_ && output_.Full() && !output_.WaitForRoom()) LoseCarrier();
}

void FdLink::Append(std::string_view bytes) {
  if (telnet_)
    codec_.Encode(bytes, output_.Bytes());
  else
    output_.Bytes() += bytes;
}

void FdLink::Flush() {
  if (!CheckLine()) {
    output_.Clear();
    return;
  }
  if (!output_.Write()) LoseCarrier();
}

// What one read brought is taken before anything is written or read again:
// a caller who sends without pause costs one write and one read a pass.
bool FdLink::ByteWaiting() {
  if (inputPos_ < input_.size()) return true;
  EndIfTerminationRequested(end_);
  Flush();
  if (!carrier_) return false;
  pollfd readable{in_, POLLIN, 0};
  ++inputLooks_;
  if (poll(&readable, 1, 0) > 0) ReadChunk();
  return inputPos_ < input_.size();
}

// One read of at most a buffer's worth; the telnet layer's data is never
// longer than what it was fed, so the input stays bounded too.
void FdLink::ReadChunk() {
  char chunk[kBufferSize];
  ssize_t n = read(in_, chunk, sizeof chunk);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    LoseCarrier();  // end of file or hang-up
    return;
  }
  if (n < 0) return;
  input_.clear();
  inputPos_ = 0;
  if (!telnet_) {
    input_.assign(chunk, static_cast<std::size_t>(n));
    return;
  }
  codec_.Decode(std::string_view(chunk, static_cast<std::size_t>(n)), input_);
  output_.Bytes() += codec_.TakeReplies();
  Flush();
}

// The input is made non-blocking for the run (and given back as it was);
// the output never blocks anyway, so a caller that stops reading throttles
// the program instead of stopping the door.
void FdLink::SetTransparent(bool on) {
  if (!open_ || on == transparent_) return;
  transparent_ = on;
  if (on) {
    savedInFlags_ = fcntl(in_, F_GETFL);
    fcntl(in_, F_SETFL, savedInFlags_ | O_NONBLOCK);
  } else {
    Flush();
    fcntl(in_, F_SETFL, savedInFlags_);
  }
  if (telnet_) output_.Bytes() += codec_.SetTransparent(on);
}

std::size_t FdLink::ReceiveSome(char* buffer, std::size_t max) {
  if (inputPos_ >= input_.size() && CheckLine()) {
    pollfd readable{in_, POLLIN, 0};
    ++inputLooks_;
    if (poll(&readable, 1, 0) > 0) ReadChunk();
  }
  std::size_t n = std::min(max, input_.size() - inputPos_);
  input_.copy(buffer, n, inputPos_);
  inputPos_ += n;
  if (inputPos_ == input_.size()) {
    input_.clear();
    inputPos_ = 0;
  }
  return n;
}

void FdLink::Queue(std::string_view bytes) {
  if (open_ && carrier_) Append(bytes);
}

uint8_t FdLink::Receive() {
  if (inputPos_ >= input_.size()) return 0;
  uint8_t b = static_cast<uint8_t>(input_[inputPos_++]);
  if (inputPos_ == input_.size()) {
    input_.clear();
    inputPos_ = 0;
  }
  return b;
}

void FdLink::DropDtr() {
  Flush();
  if (!open_ || !carrier_) return;
  if (!LowerDtr(out_)) LoseCarrier();
}

// Without a modem to drop the carrier, lowering DTR means hanging up here: a
// socket is shut down, anything else simply counts as hung up.
bool FdLink::LowerDtr(int fd) {
  if (socket_) {
    shutdown(fd, SHUT_RDWR);
  } else {
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &dtr);
  }
  return false;
}

}  // namespace platform
