// A page that rings while nobody answers (the beep pattern, --speaker=none),
// with the caller on loopback TCP and the sysop on the console socket,
// against its floor measured over the same seconds: a small C++ ticker that
// wakes as often as the door did just before and sends as many bytes each
// time to a loopback TCP socket and a Unix socket.
//   cpu_vs_ticker: the door's CPU time over the ticker's (goal: at most 1.1)
//   door_wakeups_per_s, ticker_wakeups_per_s: how often each was put on a CPU
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <time.h>

#include "door_session.h"

namespace {

using namespace bench;

constexpr auto kMeasure = std::chrono::seconds(6);

struct Pattern {
  double wakeupsPerSecond = 0;
  std::size_t callerBytes = 0, sysopBytes = 0;  // per wake-up
};

// Wakes `wakeupsPerSecond` times a second on an absolute clock and writes
// the pattern's bytes to each socket, until killed.
pid_t StartTicker(const Pattern& pattern, int caller, int sysop) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  const std::string callerBytes(pattern.callerBytes, 'x'), sysopBytes(pattern.sysopBytes, 'y');
  const long periodNs = static_cast<long>(1e9 / pattern.wakeupsPerSecond);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += periodNs;
    while (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    if (!callerBytes.empty()) send(caller, callerBytes.data(), callerBytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (!sysopBytes.empty()) send(sysop, sysopBytes.data(), sysopBytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
}

// CPU nanoseconds, wake-ups and bytes sent of processes over the same time,
// while the other ends of their sockets (a caller and a console client each)
// are read.
struct Use {
  double cpuNs = 0, runs = 0, seconds = 0;
  std::size_t callerBytes = 0, sysopBytes = 0;
};
struct Watched {
  pid_t pid;
  int caller, sysop;
};

std::optional<std::vector<Use>> Measure(const std::vector<Watched>& watched, SteadyClock::duration measure) {
  std::vector<std::optional<SchedStat>> before;
  for (const Watched& w : watched) before.push_back(ReadSchedStat(w.pid));
  auto start = SteadyClock::now();
  std::vector<Use> uses(watched.size());
  std::vector<pollfd> fds;
  for (const Watched& w : watched) {
    fds.push_back({w.caller, POLLIN, 0});
    fds.push_back({w.sysop, POLLIN, 0});
  }
  std::string chunk;
  while (SteadyClock::now() - start < measure) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      (i % 2 ? uses[i / 2].sysopBytes : uses[i / 2].callerBytes) += ReadSome(fds[i].fd, chunk, 0);
      chunk.clear();
    }
  }
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  for (std::size_t i = 0; i < watched.size(); ++i) {
    auto after = ReadSchedStat(watched[i].pid);
    if (!before[i] || !after) return std::nullopt;
    uses[i].cpuNs = static_cast<double>(after->cpuNs - before[i]->cpuNs);
    uses[i].runs = static_cast<double>(after->runs - before[i]->runs);
    uses[i].seconds = seconds;
  }
  return uses;
}

void BM_RingingAtRest(benchmark::State& state) {
  SessionSetup setup;
  setup.sysop = true;
  setup.page = true;
  DoorSession door;
  std::string error;
  if (!door.Start(setup, "Page reason : ", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  SendAll(door.Caller(), "need some help\r");
  if (!ReadUntil(door.Caller(), door.Seen(), "Paging the system operator", std::chrono::seconds(5), door.Seen().size())) {
    state.SkipWithError("the page did not ring");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Watched doorWatched{door.Pid(), door.Caller(), door.Sysop()};
  for (auto _ : state) {
    // The door's pattern first, then door and ticker side by side.
    std::optional<std::vector<Use>> calibration = Measure({doorWatched}, std::chrono::seconds(2));
    if (!calibration || (*calibration)[0].runs == 0) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    const Use& seen = (*calibration)[0];
    Pattern pattern{seen.runs / seen.seconds, static_cast<std::size_t>(seen.callerBytes / seen.runs),
                    static_cast<std::size_t>(seen.sysopBytes / seen.runs)};
    // The same kinds of socket: loopback TCP for the caller, a Unix socket
    // for the console client.
    std::optional<std::pair<int, int>> callerPair = TcpPair();
    int sysopPair[2];
    if (!callerPair || socketpair(AF_UNIX, SOCK_STREAM, 0, sysopPair) != 0) {
      state.SkipWithError("no sockets for the ticker");
      return;
    }
    pid_t ticker = StartTicker(pattern, callerPair->second, sysopPair[1]);
    std::optional<std::vector<Use>> uses = Measure({doorWatched, {ticker, callerPair->first, sysopPair[0]}}, kMeasure);
    StopProcess(ticker);
    for (int fd : {callerPair->first, callerPair->second, sysopPair[0], sysopPair[1]}) close(fd);
    if (!uses || (*uses)[1].cpuNs == 0) {
      state.SkipWithError("door or ticker not measured");
      return;
    }
    const Use &doorUse = (*uses)[0], &tickerUse = (*uses)[1];
    state.counters["door_cpu_percent"] = doorUse.cpuNs / doorUse.seconds / 1e7;
    state.counters["door_wakeups_per_s"] = doorUse.runs / doorUse.seconds;
    state.counters["door_bytes_per_wakeup"] = static_cast<double>(doorUse.callerBytes + doorUse.sysopBytes) / doorUse.runs;
    state.counters["ticker_cpu_percent"] = tickerUse.cpuNs / tickerUse.seconds / 1e7;
    state.counters["ticker_wakeups_per_s"] = tickerUse.runs / tickerUse.seconds;
    state.counters["cpu_vs_ticker"] = doorUse.cpuNs / tickerUse.cpuNs;
  }
}

}  // namespace

BENCHMARK(BM_RingingAtRest)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
