#include "platform/processes/processes_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/program_end.h"

extern char** environ;

namespace platform {

namespace {

// How long a hung-up program may take to end before it is killed; well
// inside the second in which a lost carrier must end the door.
constexpr int kGraceMs = 300;

class PosixProgram;
// The programs that run; shared by the back end and its programs, so a
// program that outlives the back end still takes itself out.
using LivePrograms = std::shared_ptr<std::vector<PosixProgram*>>;

uint16_t ResultOf(int status) {
  if (WIFSIGNALED(status)) return static_cast<uint16_t>(kResultSignalled | (WTERMSIG(status) & 0xFF));
  return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
}

// Blocks SIGTTOU around a change of the terminal's foreground group: the
// door may be in the background of its own terminal at that moment.
void SetForeground(int terminal, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

class PosixProgram : public RunningProgram {
 public:
  PosixProgram(pid_t pid, int line, int terminalHeld, int error, int localTerminal, LivePrograms live)
      : pid_(pid), line_(line), terminalHeld_(terminalHeld), error_(error), localTerminal_(localTerminal),
        live_(std::move(live)) {
    endFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    live_->push_back(this);
  }
  ~PosixProgram() override {
    if (!result_) HangUp();
    // What the program left running in its group goes with it. Its number
    // stays the group's while any member lives, so no other process is hit.
    else kill(-pid_, SIGKILL);
    for (int fd : {line_, terminalHeld_, error_, endFd_})
      if (fd >= 0) close(fd);
    live_->erase(std::remove(live_->begin(), live_->end(), this), live_->end());
  }

  int LineFd() const override { return line_; }
  int ErrorFd() const override { return error_; }
  void CloseError() override {
    if (error_ >= 0) close(error_);
    error_ = -1;
  }
  int EndFd() const override { return result_ ? -1 : endFd_; }

  std::optional<uint16_t> Ended() override {
    if (result_) return result_;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) Finish(status);
    else if (r < 0 && errno == ECHILD) Finish(0);
    return result_;
  }

  void HangUp() override {
    if (result_) return;
    kill(-pid_, SIGHUP);
    kill(-pid_, SIGCONT);  // a stopped program sees its hang-up too
    for (int waited = 0; waited < kGraceMs && !Ended(); waited += 10) poll(nullptr, 0, 10);
    // What the program started in its group goes as well.
    kill(-pid_, SIGKILL);
    if (!result_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      Finish(status);
    }
  }

 private:
  void Finish(int status) {
    result_ = ResultOf(status);
    if (localTerminal_ >= 0) SetForeground(localTerminal_, getpgrp());
  }

  pid_t pid_;
  int line_;
  // The program's side of its terminal, kept open by the door: a terminal
  // whose last program side closes may drop what was written just before,
  // and a protocol program's last bytes are the end of its transfer.
  int terminalHeld_;
  int error_;
  int localTerminal_;
  int endFd_ = -1;
  std::optional<uint16_t> result_;
  LivePrograms live_;
};

// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const ProgramRun& run, char* const* argv, char* const* envp,
                            int line, int errorOut, int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTTOU, SIGTTIN, SIGTSTP, SIGCHLD})
    signal(s, SIG_DFL);
  if (run.terminal == ProgramRun::Terminal::kLocal) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(line, getpid());
    signal(SIGTTOU, SIG_DFL);
  } else {
    setsid();
    if (run.terminal == ProgramRun::Terminal::kPseudo) ioctl(line, TIOCSCTTY, 0);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
  }
  dup2(line, STDIN_FILENO);
  dup2(line, STDOUT_FILENO);
  dup2(errorOut >= 0 ? errorOut : line, STDERR_FILENO);
  if (run.directoryFd >= 0 && fchdir(run.directoryFd) != 0) {
    int e = errno;
    (void)!write(report, &e, sizeof e);
    _exit(127);
  }
  if (!run.greeting.empty()) (void)!write(STDOUT_FILENO, run.greeting.data(), run.greeting.size());
  // The caller's socket, the console and the door's files stay the door's
  // (closed at the exec, so the report of a failed one still gets out).
  constexpr unsigned kCloseRangeCloexec = 1u << 2;
  if (syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec) != 0)
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != report) close(fd);
  execve(run.path.c_str(), argv, envp);
  int e = errno;
  (void)!write(report, &e, sizeof e);
  _exit(127);
}

void HangUpEvery(const LivePrograms& live) {
  for (PosixProgram* program : std::vector<PosixProgram*>(*live)) program->HangUp();
}

class PosixProcesses : public Processes {
 public:
  PosixProcesses(int localTerminal, ProgramEnd* end) : localTerminal_(localTerminal), end_(end) {}

  std::optional<std::string> Variable(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

  std::vector<std::string> Environment() const override {
    std::vector<std::string> all;
    for (char** entry = environ; entry && *entry; ++entry) all.emplace_back(*entry);
    return all;
  }

  StartResult Start(const ProgramRun& run) override;
  void HangUpAll() override { HangUpEvery(live_); }

 private:
  // From the first program on, every way out hangs up the programs still
  // running.
  void HangUpAtProgramEnd() {
    if (!end_ || hangUpAdded_) return;
    hangUpAdded_ = true;
    (void)end_->Add([live = live_] { HangUpEvery(live); });
  }

  int localTerminal_;
  ProgramEnd* end_;
  bool hangUpAdded_ = false;
  LivePrograms live_ = std::make_shared<std::vector<PosixProgram*>>();
};

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The descriptors of one start, closed unless handed to the program.
// The door's side of the program's line is `master`, the program's `slave`.
struct StartFds {
  int master = -1, slave = -1, errorRead = -1, errorWrite = -1;
  ~StartFds() {
    for (int fd : {master, slave, errorRead, errorWrite})
      if (fd >= 0) close(fd);
  }
  bool Open(const ProgramRun& run) {
    switch (run.terminal) {
      case ProgramRun::Terminal::kPseudo:
        return OpenPseudoTerminal(run.rawTerminal) && OpenErrorPipe(run.errorApart);
      case ProgramRun::Terminal::kSocket:
        return OpenSocketPair() && OpenErrorPipe(true);
      case ProgramRun::Terminal::kLocal: break;
    }
    return true;
  }
  bool OpenPseudoTerminal(bool rawTerminal) {
    termios raw{};
    cfmakeraw(&raw);
    // A line that receives, with a speed: programs size their blocks and
    // timeouts by it, and speed 0 means a line that has hung up.
    raw.c_cflag |= CREAD | CLOCAL;
    cfsetspeed(&raw, B115200);
    raw.c_cc[VMIN] = 1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&master, &slave, nullptr, rawTerminal ? &raw : nullptr, &size) != 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
  }
  bool OpenSocketPair() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    master = pair[0];
    slave = pair[1];
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
  }
  bool OpenErrorPipe(bool errorApart) {
    if (!errorApart) return true;
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return false;
    errorRead = errorPipe[0];
    errorWrite = errorPipe[1];
    fcntl(errorRead, F_SETFL, fcntl(errorRead, F_GETFL) | O_NONBLOCK);
    return true;
  }
  int Take(int& fd) {
    int taken = fd;
    fd = -1;
    return taken;
  }
};

StartResult NotStarted(int errnoValue) { return {nullptr, NotStartedResult(errnoValue), std::strerror(errnoValue)}; }

StartResult PosixProcesses::Start(const ProgramRun& run) {
  bool local = run.terminal == ProgramRun::Terminal::kLocal;
  if (local && localTerminal_ < 0) return NotStarted(ENOTTY);
  StartFds fds;
  if (!fds.Open(run)) return NotStarted(errno);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return NotStarted(errno);
  std::vector<char*> argv = Pointers(run.arguments);
  std::vector<char*> envp = Pointers(run.environment);
  pid_t pid = fork();
  if (pid == 0) ExecChild(run, argv.data(), envp.data(), local ? localTerminal_ : fds.slave, fds.errorWrite, report[1]);
  int forkError = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return NotStarted(forkError);
  }
  if (local) {
    setpgid(pid, pid);
    SetForeground(localTerminal_, pid);
  }
  // A socket's other end is the program's alone (closed here with the
  // start's descriptors), so the door sees the program's side close.
  int terminalHeld = run.terminal == ProgramRun::Terminal::kPseudo ? fds.Take(fds.slave) : -1;
  close(fds.Take(fds.errorWrite));
  int execError = 0;
  ssize_t n;
  while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == sizeof execError) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (local) SetForeground(localTerminal_, getpgrp());
    if (terminalHeld >= 0) close(terminalHeld);
    return NotStarted(execError);
  }
  HangUpAtProgramEnd();
  return {std::make_unique<PosixProgram>(pid, fds.Take(fds.master), terminalHeld, fds.Take(fds.errorRead),
                                         local ? localTerminal_ : -1, live_),
          0, ""};
}

}  // namespace

uint16_t NotStartedResult(int errnoValue) {
  int dosError = 5;  // access denied, for whatever else refuses
  if (errnoValue == ENOENT || errnoValue == ENOTDIR) dosError = 2;
  else if (errnoValue == ENOEXEC || errnoValue == ELIBBAD) dosError = kDosBadFormat;
  return static_cast<uint16_t>(kResultNotStarted + dosError);
}

std::unique_ptr<Processes> MakePosixProcesses(int localTerminal, ProgramEnd* end) {
  return std::make_unique<PosixProcesses>(localTerminal, end);
}

}  // namespace platform
