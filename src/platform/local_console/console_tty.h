#pragma once
// The sysop's console on a terminal: raw mode, the alternate screen, the
// screen drawn by TtyRenderer and keys read by KeyDecoder. Used by the door
// (MakeTtyConsole) and by the console socket's client, which draws grids.
#include <termios.h>

#include <memory>
#include <string>

#include "platform/local_console/console_frame.h"
#include "platform/local_console/key_decoder.h"
#include "platform/local_console.h"
#include "platform/local_console/tty_renderer.h"

namespace platform {

class TtyConsole : public LocalConsole {
 public:
  // Why not, when inputFd is no terminal.
  static core::Result<std::unique_ptr<TtyConsole>> Open(int inputFd, int outputFd);
  TtyConsole(int inputFd, int outputFd, const termios& saved);
  ~TtyConsole() override { Restore(); }

  void Show(const core::TextScreen& screen) override;
  void ShowGrid(const ScreenGrid& grid);
  // Draws ASCII stand-ins for a terminal that is not UTF-8.
  void UseAscii(bool ascii) { renderer_.SetAscii(ascii); }
  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  ShiftFlags Shift() override;
  int PollFd() const override;
  bool InputGone() const override { return inputGone_; }
  ProgramTerminal ProgramTerminalKind() const override { return ProgramTerminal::kOwn; }
  int MillisecondsToDeadline() override;
  uint64_t InputLooks() const override { return inputLooks_; }
  void Suspend() override;
  void Resume() override;
  void Restore() override;

 private:
  enum class State { kActive, kSuspended, kRestored };

  void Enter();
  void Leave();
  bool TakeTerminalSize();  // true when it changed
  void Draw(const ScreenGrid& grid);
  void Read(int timeoutMs);

  int in_, out_;
  termios saved_;
  bool linuxConsole_ = false;
  bool inputGone_ = false;
  State state_ = State::kActive;
  const core::TextScreen* screen_ = nullptr;  // shown last, for the redraw at Resume
  TtyRenderer renderer_;
  KeyDecoder decoder_;
  uint64_t drawnVersion_ = 0;
  bool drawnValid_ = false;
  uint64_t inputLooks_ = 0;
};

// tty: the controlling terminal (raw mode, alternate screen, restored at
// exit), or why it cannot be used.
MadeConsole MakeTtyConsole(int inputFd, int outputFd);
// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) speaks UTF-8.
[[nodiscard]] bool LocaleSpeaksUtf8();
// The terminal's size, when fd is a terminal.
bool TerminalSize(int fd, int& columns, int& rows);

}  // namespace platform
