// The relay between a protocol program's socket and the caller's line, with
// real Zmodem: sz on the door's side as the door starts it, rz as the caller,
// 10 MB and 50 MB of random bytes with long runs of 0xFF, CR, LF, NUL, CAN and
// XON/XOFF. The caller's line is a socket pair, raw or telnet (then the
// caller's own relay undoubles 0xFF for rz and doubles what rz sends).
//   throughput_ratio_{min,median,max}: each round sz piped straight into rz
//     over a socket pair (the floor), then the same through the relay; the
//     ratio of the two times (goal: a median of at least 0.9). Both runs are
//     timed to the end of rz, the caller's side.
//   calls_per_4KiB: the door's read and write calls (/proc/self/io) for each
//     4 KiB relayed, median (goal: a few)
//   idle_cpu_percent: the relay while its program waits (goal: under 0.5)
//   search_ratio: finding a program of PATH as a command line names it
//     ("sz"), against an execvp-style walk of PATH: the DOS order looks for
//     the .EXE and .COM names first (goal: under 10; reading the
//     directories for them in any letter case made it about 300)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "external/program_search.h"
#include "platform/files.h"
#include "platform/link_backends.h"
#include "platform/processes/processes_posix.h"
#include "platform/program_relay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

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
  std::size_t size;
  explicit Place(std::size_t bytes) : size(bytes) {
    std::string pattern = "/tmp/kalvor-relay-bench-XXXXXX";
    dir = mkdtemp(pattern.data());
    fs::create_directory(dir / "in");
    std::ofstream(dir / "big.bin", std::ios::binary) << NastyBytes(size);
  }
  ~Place() { fs::remove_all(dir); }
  // The file arrived whole; the receiving directory is emptied.
  bool Arrived() {
    fs::path got = dir / "in" / "big.bin";
    bool whole = fs::exists(got) && fs::file_size(got) == size;
    fs::remove_all(dir / "in");
    fs::create_directory(dir / "in");
    return whole;
  }
};

// A protocol program with the descriptor as its line.
pid_t StartOnLine(int line, const fs::path& cwd, std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(line, 0);
    dup2(line, 1);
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

bool Succeeded(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

pid_t StartReceiver(int line, const Place& place) { return StartOnLine(line, place.dir / "in", {"rz", "-q", "-y"}); }

// sz straight into rz over a socket pair.
double Direct(Place& place) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  auto start = Clock::now();
  pid_t rz = StartReceiver(pair[1], place);
  pid_t sz = StartOnLine(pair[0], place.dir, {"sz", "-q", "big.bin"});
  close(pair[0]);
  close(pair[1]);
  bool ok = Succeeded(sz) && Succeeded(rz);
  double seconds = SecondsSince(start);
  return ok && place.Arrived() ? seconds : -1;
}

// A telnet terminal's part for rz: 0xFF undoubled and the door's commands
// dropped on the way in, 0xFF doubled on the way out. Binary mode is agreed
// to at once. Ends when either side closes.
void TelnetCaller(int line, int program) {
  const char binary[] = "\xff\xfd\x00\xff\xfb\x00";
  (void)!write(line, binary, sizeof binary - 1);
  enum { kData, kCommand, kOption, kSub, kSubCommand } state = kData;
  char in[65536];
  std::string out;
  pollfd fds[2] = {{line, POLLIN, 0}, {program, POLLIN, 0}};
  while (poll(fds, 2, -1) > 0) {
    if (fds[0].revents) {
      ssize_t n = read(line, in, sizeof in);
      if (n <= 0) return;
      out.clear();
      for (ssize_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (state) {
          case kData:
            if (c == 0xFF) state = kCommand;
            else out += static_cast<char>(c);
            break;
          case kCommand:
            if (c == 0xFF) out += '\xff';
            state = c == 0xFA ? kSub : c >= 0xFB && c != 0xFF ? kOption : kData;
            break;
          case kOption: state = kData; break;
          case kSub: state = c == 0xFF ? kSubCommand : kSub; break;
          case kSubCommand: state = c == 0xF0 ? kData : kSub; break;
        }
      }
      if (write(program, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return;
    }
    if (fds[1].revents) {
      ssize_t n = read(program, in, sizeof in);
      if (n <= 0) return;
      out.clear();
      for (ssize_t i = 0; i < n; ++i) {
        out += in[i];
        if (in[i] == '\xff') out += '\xff';
      }
      if (write(line, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return;
    }
  }
}

uint64_t ReadWriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  uint64_t value = 0, total = 0;
  while (io >> name >> value)
    if (name == "syscr:" || name == "syscw:") total += value;
  return total;
}

// sz on a socket as the door starts a protocol program, relayed to the
// door's link; rz on the other end, behind the caller's telnet when asked.
double ThroughRelay(Place& place, bool telnet, uint64_t& calls) {
  // The door's end as a BBS hands it over (inherited, so not
  // close-on-exec; the link makes it so), the caller's kept from sz.
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  fcntl(pair[1], F_SETFD, FD_CLOEXEC);
  std::unique_ptr<platform::Link> link = platform::MakeLink("fd:" + std::to_string(pair[0]) + (telnet ? ",telnet" : ",raw")).value();
  int receiverLine = pair[1];
  int terminal[2] = {-1, -1};
  std::thread caller;
  if (telnet) {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminal);
    receiverLine = terminal[1];
    caller = std::thread(TelnetCaller, pair[1], terminal[0]);
  }
  if (!link || !link->Open()) return -1;
  auto processes = platform::MakePosixProcesses(-1, nullptr);
  platform::ProgramRun run;
  run.path = "/usr/bin/sz";
  run.arguments = {"sz", "-q", (place.dir / "big.bin").string()};
  run.terminal = platform::ProgramRun::Terminal::kSocket;
  auto start = Clock::now();
  pid_t rz = StartReceiver(receiverLine, place);
  platform::StartResult started = processes->Start(run);
  if (!started.program) return -1;
  uint64_t before = ReadWriteCalls();
  platform::RelayOutcome outcome;
  {
    platform::LinkPeer peer(*link);
    outcome = RelayProgram(*started.program, peer, {});
  }
  calls = ReadWriteCalls() - before;
  // The caller stays on line until it has the whole transfer, "OO" and all.
  int status = -1;
  for (int i = 0; i < 500 && waitpid(rz, &status, WNOHANG) == 0; ++i) usleep(1000);
  double seconds = SecondsSince(start);
  if (kill(rz, SIGKILL) == 0) waitpid(rz, &status, 0);
  link.reset();
  shutdown(pair[1], SHUT_RDWR);
  if (caller.joinable()) caller.join();
  for (int fd : {pair[1], terminal[0], terminal[1]})
    if (fd >= 0) close(fd);
  bool ok = !outcome.peerGone && outcome.result == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok && place.Arrived() ? seconds : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Zmodem(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  const bool telnet = state.range(1) != 0;
  Place place(size);
  for (auto _ : state) {
    std::vector<double> ratios, calls;
    for (int round = 0; round < kRounds; ++round) {
      double direct = Direct(place);
      uint64_t relayCalls = 0;
      double relayed = ThroughRelay(place, telnet, relayCalls);
      if (direct <= 0 || relayed <= 0) return state.SkipWithError("a transfer failed");
      ratios.push_back(direct / relayed);
      calls.push_back(static_cast<double>(relayCalls) / (size / 4096.0));
    }
    state.counters["throughput_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["throughput_ratio_median"] = Median(ratios);
    state.counters["throughput_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["calls_per_4KiB"] = Median(calls);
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
    std::unique_ptr<platform::Link> link = platform::MakeLink("fd:" + std::to_string(pair[0]) + ",raw").value();
    if (!link || !link->Open()) return state.SkipWithError("no link");
    auto processes = platform::MakePosixProcesses(-1, nullptr);
    platform::ProgramRun run;
    run.path = "/bin/sleep";
    run.arguments = {"sleep", "4"};
    run.terminal = platform::ProgramRun::Terminal::kSocket;
    platform::StartResult started = processes->Start(run);
    double cpuBefore = CpuSeconds();
    auto start = Clock::now();
    {
      platform::LinkPeer peer(*link);
      (void)RelayProgram(*started.program, peer, {});
    }
    state.counters["idle_cpu_percent"] = 100.0 * (CpuSeconds() - cpuBefore) / SecondsSince(start);
    link.reset();
    close(pair[1]);
  }
}

// What execvp does to find a name: one look at each directory of PATH.
bool FoundAsExecvp(const std::string& path, const std::string& name) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find(':', start), path.size());
    std::string candidate = path.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class BenchProcesses : public platform::Processes {
 public:
  std::optional<std::string> Variable(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::vector<std::string> Environment() const override { return {}; }
  platform::StartResult Start(const platform::ProgramRun&) override { return {}; }
  void HangUpAll() override {}
};

void BM_ProgramSearch(benchmark::State& state) {
  const platform::Files files;
  const BenchProcesses processes;
  const std::string path = processes.Variable("PATH").value_or("/usr/bin:/bin");
  constexpr int kSearches = 2000;
  for (auto _ : state) {
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      for (int i = 0; i < kSearches; ++i)
        if (!FoundAsExecvp(path, "sz")) return state.SkipWithError("no sz in PATH");
      double floor = SecondsSince(start);
      start = Clock::now();
      for (int i = 0; i < kSearches; ++i)
        if (!external::PrepareCommandLine(files, "sz -q file", processes).run) return state.SkipWithError("sz not found");
      ratios.push_back(SecondsSince(start) / floor);
    }
    state.counters["search_ratio"] = Median(ratios);
  }
}

}  // namespace

BENCHMARK(BM_Zmodem)->ArgNames({"MB", "telnet"})->Args({10, 0})->Args({10, 1})->Args({50, 0})->Args({50, 1})
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleRelay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgramSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
