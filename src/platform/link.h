#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Idle;
class ProgramEnd;

// The caller's line. Output is buffered; the back end flushes it at every
// poll that looks at the line (not while bytes of the last read wait still),
// before every wait, when 4 KiB are held and at exit, as far as the line
// takes it without waiting. A write error, EOF, hang-up, DCD low or a
// line that takes nothing for the stall limit makes Carrier() false from
// then on.
class Link {
 public:
  virtual ~Link() = default;
  virtual bool Open() = 0;              // listen: accepts the caller first
  // Why the last Open failed: a sentence naming the line and what to do.
  virtual std::string OpenError() const { return {}; }
  virtual void Send(uint8_t b) = 0;
  // The same for a run of bytes, appended at once.
  virtual void Send(std::string_view bytes) {
    for (char c : bytes) Send(static_cast<uint8_t>(c));
  }
  virtual void Flush() = 0;
  virtual bool ByteWaiting() = 0;       // polls the line (non-blocking)
  virtual uint8_t Receive() = 0;        // only after ByteWaiting() was true
  // Whether bytes of the last read wait still: taking them looks at nothing
  // else, so what one read brought is taken in one pass.
  [[nodiscard]] virtual bool InputBuffered() const { return false; }
  virtual bool Carrier() = 0;
  virtual void DropDtr() = 0;
  virtual int PollFd() const = 0;       // descriptor to wait on, -1 for none
  // Whether the caller's terminal speaks UTF-8 (the door's code page 437
  // turned into UTF-8 at the line); known once the line is open.
  virtual bool SpeaksUtf8() const { return false; }
  // The caller's terminal as the drop file has it, told once the line is
  // open: an ANSI terminal may be asked whether it speaks UTF-8, a plain one
  // is sent nothing it would show as garbage.
  virtual void SetCallerTerminal(bool ansi) {}
  // While the answer to that question is awaited, the milliseconds it may
  // still take (each call reads what came); 0 once the line is settled.
  [[nodiscard]] virtual int CharsetAnswerWait() { return 0; }
  // How often the line was looked at for input: the idle wait tells input
  // that came after the door's last look from input that was left unread.
  virtual uint64_t InputLooks() const { return 0; }

  // For a program relayed to the caller (a transfer, the external editor).
  // Transparent: the caller's bytes pass as they are (telnet binary mode is
  // asked for when it is not on) and nothing waits on the line.
  virtual void SetTransparent(bool on) {}
  // Takes up to max bytes that have arrived, reading the line at most once;
  // never blocks.
  virtual std::size_t ReceiveSome(char* buffer, std::size_t max) {
    std::size_t n = 0;
    while (n < max && ByteWaiting()) buffer[n++] = static_cast<char>(Receive());
    return n;
  }
  // Queues bytes for the caller without writing them; PushOutput writes
  // what the line takes at once and keeps the rest.
  virtual void Queue(std::string_view bytes) {
    for (char c : bytes) Send(static_cast<uint8_t>(c));
  }
  virtual void PushOutput() { Flush(); }
  virtual std::size_t PendingOutput() const { return 0; }
  virtual int OutputFd() const { return -1; }  // to wait on while output is pending
  // Seconds the line may take nothing before the carrier counts as lost; 0
  // for no limit.
  virtual void SetStallLimit(unsigned seconds) {}
  virtual unsigned StallLimit() const { return 0; }
  // The door's one wait, which a Send that waits for room waits in, and the
  // end a termination signal takes; given at start-up.
  virtual void SetServices(Idle* idle, ProgramEnd* end) {}
  // Installed by the console: runs while a Send waits for room, so the
  // sysop's screen and keys go on. It may drop the line or end the door.
  virtual void SetOutputWaitService(std::function<void()> serve) {}
};

}  // namespace platform
