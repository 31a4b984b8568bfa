#include "platform/processes_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/program_end.h"

extern char** environ;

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
  PosixProgram(pid_t pid, int terminal, int terminalHeld, int error, int localTerminal, LivePrograms live)
      : pid_(pid), terminal_(terminal), terminalHeld_(terminalHeld), error_(error), localTerminal_(localTerminal),
        live_(std::move(live)) {
    endFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    live_->push_back(this);
  }
  ~PosixProgram() override {
    if (!result_) HangUp();
    // What the program left running in its group goes with it. Its number
    // stays the group's while any member lives, so no other process is hit.
    else kill(-pid_, SIGKILL);
    for (int fd : {terminal_, terminalHeld_, error_, endFd_})
      if (fd >= 0) close(fd);
    live_->erase(std::remove(live_->begin(), live_->end(), this), live_->end());
  }

  int TerminalFd() const override { return terminal_; }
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
  int terminal_;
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

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// A pseudo-terminal cannot wait until its reader has what was written:
// draining it returns at once, and flushing its output then throws away
// what the door has not read yet, such as a protocol program's last bytes.
// A protocol program's output flushes on its terminal therefore succeed
// without dropping anything; flushes of its input only still work.
void KeepOutputAcrossFlushes() {
#if defined(__x86_64__) || defined(__aarch64__)
  constexpr uint32_t kRequest = offsetof(seccomp_data, args[1]);  // low word (little-endian)
  constexpr uint32_t kQueue = offsetof(seccomp_data, args[2]);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kRequest),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCFLSH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kQueue),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCIFLUSH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),  // done, nothing dropped
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
#endif
}

// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const ProgramRun& run, char* const* argv, char* const* envp,
                            int terminal, int errorOut, int report, bool pseudo) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTTOU, SIGTTIN, SIGTSTP, SIGCHLD})
    signal(s, SIG_DFL);
  if (pseudo) {
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (run.rawTerminal) KeepOutputAcrossFlushes();
  } else {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(terminal, getpid());
    signal(SIGTTOU, SIG_DFL);
  }
  dup2(terminal, STDIN_FILENO);
  dup2(terminal, STDOUT_FILENO);
  dup2(errorOut >= 0 ? errorOut : terminal, STDERR_FILENO);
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

 private:
  // From the first program on, every way out hangs up the programs still
  // running.
  void HangUpAtProgramEnd() {
    if (!end_ || hangUpAdded_) return;
    hangUpAdded_ = true;
    (void)end_->Add([live = live_] {
      for (PosixProgram* program : std::vector<PosixProgram*>(*live)) program->HangUp();
    });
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
struct StartFds {
  int master = -1, slave = -1, errorRead = -1, errorWrite = -1;
  ~StartFds() {
    for (int fd : {master, slave, errorRead, errorWrite})
      if (fd >= 0) close(fd);
  }
  bool OpenPseudoTerminal(bool errorApart, bool rawTerminal) {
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

StartResult PosixProcesses::Start(const ProgramRun& run) {
  bool pseudo = run.terminal == ProgramRun::Terminal::kPseudo;
  if (!pseudo && localTerminal_ < 0) return {nullptr, NotStartedResult(ENOTTY)};
  StartFds fds;
  if (pseudo && !fds.OpenPseudoTerminal(run.errorApart, run.rawTerminal)) return {nullptr, NotStartedResult(errno)};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {nullptr, NotStartedResult(errno)};
  std::vector<char*> argv = Pointers(run.arguments);
  std::vector<char*> envp = Pointers(run.environment);
  pid_t pid = fork();
  if (pid == 0)
    ExecChild(run, argv.data(), envp.data(), pseudo ? fds.slave : localTerminal_, fds.errorWrite,
              report[1], pseudo);
  int forkError = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return {nullptr, NotStartedResult(forkError)};
  }
  if (!pseudo) {
    setpgid(pid, pid);
    SetForeground(localTerminal_, pid);
  }
  int terminalHeld = fds.Take(fds.slave);
  close(fds.Take(fds.errorWrite));
  int execError = 0;
  ssize_t n;
  while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == sizeof execError) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!pseudo) SetForeground(localTerminal_, getpgrp());
    if (terminalHeld >= 0) close(terminalHeld);
    return {nullptr, NotStartedResult(execError)};
  }
  HangUpAtProgramEnd();
  return {std::make_unique<PosixProgram>(pid, fds.Take(fds.master), terminalHeld, fds.Take(fds.errorRead),
                                         pseudo ? -1 : localTerminal_, live_),
          0};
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
