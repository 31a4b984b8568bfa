// The relay between a program's pseudo-terminal and the caller's line, with
// real Zmodem: sz on the door's side, rz as the caller, 10 MB of random bytes
// with long runs of 0xFF, CR, LF, NUL, CAN and XON/XOFF over a socket pair.
//   throughput_ratio: through the relay, against sz piped straight into rz
//     over a socket pair in the same run (goal: at least 0.9); both runs
//     are timed to the end of rz, the caller's side.
//   pty_ratio: the same with the relay replaced by two cats copying the
//     pseudo-terminal's other side to and from rz's socket: what the
//     pseudo-terminal alone costs, the floor of throughput_ratio.
//   relay_to_bare_pty: the relay against those cats (the relay's own cost).
//   calls_per_4KiB: the door's read and write calls (/proc/self/io) for each
//     4 KiB relayed (goal: a few)
//   idle_cpu_percent: the relay while its program waits (goal: under 0.5)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/link_backends.h"
#include "platform/processes_posix.h"
#include "platform/program_relay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 10u << 20;

std::string NastyBytes(std::size_t size) {
  std::mt19937 random(7);
  const std::string specials[] = {"\xff", "\r", "\n", std::string(1, '\0'), "\x18", "\x11", "\x13", "\r\n"};
  std::string out;
  while (out.size() < size) {
    if (random() % 10 < 3) {
      const std::string& run = specials[random() % std::size(specials)];
      for (unsigned n = random() % 5000 + 1; n > 0; --n) out += run;
    } else {
      for (unsigned n = random() % 20000 + 1; n > 0; --n) out.push_back(static_cast<char>(random()));
    }
  }
  out.resize(size);
  return out;
}

struct Place {
  fs::path dir;
  Place() {
    std::string pattern = "/tmp/kalvor-relay-bench-XXXXXX";
    dir = mkdtemp(pattern.data());
    fs::create_directory(dir / "in");
    std::ofstream(dir / "big.bin", std::ios::binary) << NastyBytes(kFileSize);
  }
  ~Place() { fs::remove_all(dir); }
  void Clear() {
    fs::remove_all(dir / "in");
    fs::create_directory(dir / "in");
  }
};

// A program reading `in` and writing `out`.
pid_t StartWith(int in, int out, const fs::path& cwd, std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A protocol program with the descriptor as its line.
pid_t StartOnLine(int line, const fs::path& cwd, std::vector<std::string> args) {
  return StartWith(line, line, cwd, std::move(args));
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// sz straight into rz over a socket pair.
double Direct(Place& place) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  auto start = Clock::now();
  pid_t rz = StartOnLine(pair[1], place.dir / "in", {"rz", "-q", "-y"});
  pid_t sz = StartOnLine(pair[0], place.dir, {"sz", "-q", "big.bin"});
  close(pair[0]);
  close(pair[1]);
  bool ok = Wait(sz) == 0 && Wait(rz) == 0;
  return ok ? SecondsSince(start) : -1;
}

// sz sending the benchmark's file, as the door starts it on a pseudo-terminal.
ProgramRun SendBigFile(const Place& place) {
  ProgramRun run;
  run.path = "/usr/bin/sz";
  run.arguments = {"sz", "-q", (place.dir / "big.bin").string()};
  return run;
}

// What the pseudo-terminal alone costs: sz on the door's pseudo-terminal,
// its other side copied to and from rz's socket by two cats.
double BarePseudoTerminal(Place& place) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  auto processes = MakePosixProcesses(-1, nullptr);
  const ProgramRun run = SendBigFile(place);
  auto start = Clock::now();
  pid_t rz = StartOnLine(pair[1], place.dir / "in", {"rz", "-q", "-y"});
  StartResult started = processes->Start(run);
  if (!started.program) return -1;
  int terminal = started.program->TerminalFd();
  fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) & ~O_NONBLOCK);
  pid_t out = StartWith(terminal, pair[0], place.dir, {"cat"});
  pid_t in = StartWith(pair[0], terminal, place.dir, {"cat"});
  close(pair[0]);
  close(pair[1]);
  bool ok = Wait(rz) == 0;
  double seconds = SecondsSince(start);
  for (int i = 0; i < 500 && !started.program->Ended(); ++i) usleep(1000);
  ok = ok && started.program->Ended() == 0;
  for (pid_t cat : {out, in}) {
    kill(cat, SIGKILL);
    waitpid(cat, nullptr, 0);
  }
  return ok ? seconds : -1;
}

uint64_t ReadWriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  uint64_t value = 0, total = 0;
  while (io >> name >> value)
    if (name == "syscr:" || name == "syscw:") total += value;
  return total;
}

// sz on a pseudo-terminal, relayed to the door's link; rz on the other end.
double ThroughRelay(Place& place, uint64_t& calls) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  std::string error;
  std::unique_ptr<Link> link = MakeLink("fd:" + std::to_string(pair[0]) + ",raw", error);
  if (!link || !link->Open()) return -1;
  auto processes = MakePosixProcesses(-1, nullptr);
  const ProgramRun run = SendBigFile(place);
  auto start = Clock::now();
  pid_t rz = StartOnLine(pair[1], place.dir / "in", {"rz", "-q", "-y"});
  StartResult started = processes->Start(run);
  if (!started.program) return -1;
  uint64_t before = ReadWriteCalls();
  RelayOutcome outcome;
  {
    LinkPeer peer(*link);
    outcome = RelayProgram(*started.program, peer, {});
  }
  calls = ReadWriteCalls() - before;
  // The caller stays on line until it has the whole transfer, "OO" and all.
  int status = -1;
  for (int i = 0; i < 500 && waitpid(rz, &status, WNOHANG) == 0; ++i) usleep(1000);
  double seconds = SecondsSince(start);
  close(pair[1]);
  link.reset();
  if (kill(rz, SIGKILL) == 0) waitpid(rz, &status, 0);
  bool ok = !outcome.peerGone && outcome.result == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok ? seconds : -1;
}

void BM_ZmodemThroughTheRelay(benchmark::State& state) {
  Place place;
  for (auto _ : state) {
    double direct = Direct(place);
    place.Clear();
    double bare = BarePseudoTerminal(place);
    std::size_t bareArrived = fs::exists(place.dir / "in" / "big.bin") ? fs::file_size(place.dir / "in" / "big.bin") : 0;
    place.Clear();
    uint64_t calls = 0;
    double relayed = ThroughRelay(place, calls);
    std::ifstream got(place.dir / "in" / "big.bin", std::ios::binary);
    std::string arrived((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
    place.Clear();
    if (direct <= 0 || bare <= 0 || relayed <= 0 || bareArrived != kFileSize || arrived.size() != kFileSize) {
      state.SkipWithError("a transfer failed");
      return;
    }
    state.counters["direct_MB_per_s"] = kFileSize / direct / 1e6;
    state.counters["relayed_MB_per_s"] = kFileSize / relayed / 1e6;
    state.counters["bare_pty_MB_per_s"] = kFileSize / bare / 1e6;
    state.counters["throughput_ratio"] = direct / relayed;
    state.counters["pty_ratio"] = direct / bare;
    state.counters["relay_to_bare_pty"] = bare / relayed;
    state.counters["calls_per_4KiB"] = static_cast<double>(calls) / (kFileSize / 4096.0);
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_IdleRelay(benchmark::State& state) {
  for (auto _ : state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::string error;
    std::unique_ptr<Link> link = MakeLink("fd:" + std::to_string(pair[0]) + ",raw", error);
    if (!link || !link->Open()) return state.SkipWithError("no link");
    auto processes = MakePosixProcesses(-1, nullptr);
    ProgramRun run;
    run.path = "/bin/sleep";
    run.arguments = {"sleep", "4"};
    StartResult started = processes->Start(run);
    double cpuBefore = CpuSeconds();
    auto start = Clock::now();
    {
      LinkPeer peer(*link);
      (void)RelayProgram(*started.program, peer, {});
    }
    state.counters["idle_cpu_percent"] = 100.0 * (CpuSeconds() - cpuBefore) / SecondsSince(start);
    link.reset();
    close(pair[1]);
  }
}

}  // namespace

BENCHMARK(BM_ZmodemThroughTheRelay)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleRelay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
