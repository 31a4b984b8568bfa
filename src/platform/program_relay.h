#pragma once
// Relays a program's line (its pseudo-terminal or socket) to a peer (the caller's line, or a
// console client in passthrough) until the program ends or the peer goes.
// A bounded buffer each way: a peer that stops reading throttles the
// program, and a program that stops reading throttles the peer; the door
// itself never blocks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/link.h"
#include "platform/processes.h"

namespace platform {

class ProgramEnd;

class RelayPeer {
 public:
  virtual ~RelayPeer() = default;
  virtual int InputFd() const = 0;   // readable when the peer sent something
  virtual int OutputFd() const = 0;  // writable when queued output can go
  // Takes what the peer sent, up to max bytes; never blocks.
  virtual std::size_t Take(char* buffer, std::size_t max) = 0;
  virtual void Put(std::string_view bytes) = 0;  // queued
  virtual void Push() = 0;                       // writes what can go now
  virtual std::size_t Pending() const = 0;
  virtual bool Gone() = 0;
};

// The caller's line as a relay peer; transparent for as long as it lives.
class LinkPeer : public RelayPeer {
 public:
  explicit LinkPeer(Link& link) : link_(link) { link_.SetTransparent(true); }
  ~LinkPeer() override { link_.SetTransparent(false); }
  int InputFd() const override { return link_.PollFd(); }
  int OutputFd() const override { return link_.OutputFd(); }
  std::size_t Take(char* buffer, std::size_t max) override { return link_.ReceiveSome(buffer, max); }
  void Put(std::string_view bytes) override { link_.Queue(bytes); }
  void Push() override { link_.PushOutput(); }
  std::size_t Pending() const override { return link_.PendingOutput(); }
  bool Gone() override { return !link_.Carrier(); }

 private:
  Link& link_;
};

struct RelayHooks {
  std::function<void(std::string_view)> errorOutput;  // the program's standard error
  // Serves the console: a few times a second, and at once when consoleFd
  // (-1 for none) is readable; it must take what is waiting there.
  std::function<void()> tick;
  int consoleFd = -1;
  ProgramEnd* end = nullptr;  // taken when a termination signal came
  // Seconds in which no byte goes either way before the program is hung
  // up; 0 for no limit.
  unsigned stallSeconds = 0;
};

struct RelayOutcome {
  bool peerGone = false;  // the program was hung up then
  bool stalled = false;   // nothing moved for the stall limit: hung up too
  uint16_t result = 0;
};

// Bytes held each way at most.
constexpr std::size_t kRelayBound = 64 * 1024;

[[nodiscard]] RelayOutcome RelayProgram(RunningProgram& program, RelayPeer& peer,
                                        const RelayHooks& hooks);

// Waits for a program that has the sysop's terminal; `watch` runs a few
// times a second and says false when the caller is gone (the program is
// hung up then). watchFd: the caller's line, or -1. A termination signal
// ends the program through end.
[[nodiscard]] RelayOutcome WaitForProgram(RunningProgram& program, int watchFd,
                                          const std::function<bool()>& watch, ProgramEnd* end);

}  // namespace platform
