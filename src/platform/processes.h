#pragma once
// Programs the door runs: the sysop's shell, transfer programs, the external
// editor. A program runs in a process group of its own, on a pseudo-terminal
// or a socket that the door relays, or on the local terminal. Nothing is ever
// left behind: whatever ends the door hangs up every program still running.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Result words of a run: the exit code in the low byte; a death by a signal
// is 01h in the high byte and the signal number in the low one; a program
// that could not be started is 0300h plus the DOS error.
constexpr uint16_t kResultSignalled = 0x0100;
constexpr uint16_t kResultNotStarted = 0x0300;
constexpr int kDosBadFormat = 11;

struct ProgramRun {
  enum class Terminal {
    kPseudo,  // a new pseudo-terminal
    // One end of a new socket pair as standard input and output, no
    // terminal: a protocol program's bytes at the speed of a pipe.
    kSocket,
    kLocal,   // the sysop's terminal, handed over for the run
  };
  std::string path;                      // the file executed
  std::vector<std::string> arguments;    // argument 0 first
  std::vector<std::string> environment;  // NAME=value
  int directoryFd = -1;                  // the working directory, open; -1: the door's
  Terminal terminal = Terminal::kPseudo;
  // On a pseudo-terminal, standard error on a pipe of its own (an editor's
  // complaints); else on the terminal (a shell's prompt). Always apart on a
  // socket (a protocol program's progress).
  bool errorApart = true;
  // A pseudo-terminal in raw mode (a protocol program's bytes pass as they
  // are), or as a new terminal comes (a shell's line editing and echo).
  bool rawTerminal = true;
  // Written to the program's terminal just before it starts (the shell's
  // hint how to come back).
  std::string greeting;
};

class RunningProgram {
 public:
  virtual ~RunningProgram() = default;  // hangs the program up when it still runs
  // The door's side of the program's standard input and output, its
  // pseudo-terminal or socket (non-blocking); -1 on the local terminal.
  virtual int LineFd() const = 0;
  // The program's standard error (non-blocking); -1 on the local terminal
  // and after the program closed it.
  virtual int ErrorFd() const = 0;
  virtual void CloseError() = 0;
  // Readable once the program has ended; -1 when there is none to wait on.
  virtual int EndFd() const = 0;
  // The result word once the program has ended; never blocks.
  [[nodiscard]] virtual std::optional<uint16_t> Ended() = 0;
  // SIGHUP to its process group, SIGKILL after a grace time, and reaped.
  virtual void HangUp() = 0;
};

struct StartResult {
  std::unique_ptr<RunningProgram> program;  // null when it could not start
  uint16_t failure = 0;                     // the result word then
  std::string reason;                       // and why, as a sentence
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The door's own environment.
  [[nodiscard]] virtual std::optional<std::string> Variable(std::string_view name) const = 0;
  [[nodiscard]] virtual std::vector<std::string> Environment() const = 0;
  [[nodiscard]] virtual StartResult Start(const ProgramRun& run) = 0;
  // Hangs up every program still running (as HangUp does each).
  virtual void HangUpAll() = 0;
};

// Turns an errno value of a failed exec into its result word.
uint16_t NotStartedResult(int errnoValue);

}  // namespace platform
