#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/result.h"
#include "platform/console_state.h"

namespace core { class TextScreen; }

namespace platform {

class RelayPeer;

struct ShiftFlags {
  bool rightShift = false;
  bool leftShift = false;
  bool scrollLock = false;
};

// The sysop's side: shows the TextScreen and gives keys as the BIOS does
// (an ASCII byte, or 0 and then the scan code on the next ReadKey).
class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  virtual void Show(const core::TextScreen& screen) = 0;  // draw what changed
  virtual bool KeyAvailable() = 0;                        // non-blocking, reads input
  virtual uint8_t ReadKey() = 0;                          // blocks until a key
  virtual ShiftFlags Shift() = 0;
  virtual int PollFd() const = 0;                         // -1 for none
  // Takes in what woke the idle wait on PollFd without handing out keys (a
  // socket's new clients and their commands); keys wait for ReadKey.
  virtual void Serve() {}
  // The terminal is gone (EOF or EIO): no key will ever come.
  virtual bool InputGone() const { return false; }
  // How often the console looked at its descriptor for input (see Link).
  virtual uint64_t InputLooks() const { return 0; }
  // Where a program for the sysop (the shell) gets its terminal: this
  // console's own terminal, handed over with Suspend and taken back with
  // Resume; a pseudo-terminal relayed to the console's client in
  // passthrough; or nowhere.
  enum class ProgramTerminal { kNone, kOwn, kPassthrough };
  virtual ProgramTerminal ProgramTerminalKind() const { return ProgramTerminal::kNone; }
  // The client's end of a passthrough, null when no client is there.
  virtual RelayPeer* BeginPassthrough() { return nullptr; }
  virtual void EndPassthrough() {}
  // Milliseconds until the console must be served again though no input
  // came (a key sequence's timeout, a frame the throttle held back); -1 for
  // none.
  virtual int MillisecondsToDeadline() { return -1; }
  // The node's number is known: a station console makes its socket now.
  // The reason when it cannot (another door has the node).
  virtual core::Result<void> OpenForNode(unsigned node) { return {}; }
  // The node's state, for the clients that watch it.
  virtual void ShowState(const NodeState& state) {}
  virtual void Suspend() {}                         // hand the terminal to a child
  virtual void Resume() {}                          // take it back and redraw all
  virtual void Restore() {}                         // at every exit
};

// A console back end as made, or why it cannot be used.
using MadeConsole = core::Result<std::unique_ptr<LocalConsole>>;

}  // namespace platform
