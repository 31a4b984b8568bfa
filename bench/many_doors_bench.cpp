// 32 doors, each in the window chat with a caller who types, against their
// floor in the same run: 32 raw echo servers with callers who type the same.
//   cpu_vs_echo: the doors' CPU time over the servers' (goal: at most 3)
//   echo latency with 32 doors against one door alone (goal: not growing),
//   each caller's own key-to-echo time as a reader thread sees the echo
//   arrive, keys sent to all at once or staggered over the round; beside it
//   the same for 1 and 32 servers, and (read_in_turn) the figures when the
//   echoes are read one caller after another
// CPU comes from /proc/<pid>/schedstat. Door binary: $KALVOR_BIN, else
// "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <memory>

#include "door_session.h"

namespace {

using namespace bench;

constexpr int kDoors = 32;
constexpr int kRounds = 100;                       // keys each caller types
constexpr auto kBetweenKeys = std::chrono::milliseconds(20);
constexpr std::string_view kTyping = "the quick brown fox jumps over a lazy dog ";

// A process that echoes what one TCP caller sends.
struct EchoServer {
  pid_t pid = -1;
  int caller = -1;
};

EchoServer StartEchoServer() {
  EchoServer server;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listener);
    return server;
  }
  server.pid = fork();
  if (server.pid == 0) {
    int fd = accept(listener, nullptr, nullptr);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      if (write(fd, buffer, static_cast<std::size_t>(n)) != n) break;
    _exit(0);
  }
  close(listener);
  server.caller = ConnectTcp(ntohs(address.sin_port));
  return server;
}

// How the callers' keys of a round go out: all at once, or spread over the
// round as callers who chat each at their own moment.
enum class Pacing { kAtOnce, kStaggered };

// What one read from a caller brought, and when it was there.
struct Arrival {
  SteadyClock::time_point at;
  std::size_t caller;
  std::string bytes;
};

// A thread that reads every caller as soon as bytes arrive and logs each read
// with the time epoll reported it, so no caller's echo waits behind another's.
class EchoReader {
 public:
  explicit EchoReader(const std::vector<int>& callers) : callers_(callers) {
    epoll_ = epoll_create1(0);
    stop_ = eventfd(0, 0);
    Watch(stop_, callers.size());
    for (std::size_t i = 0; i < callers.size(); ++i) Watch(callers[i], i);
    thread_ = std::thread([this] { Run(); });
  }
  EchoReader(const EchoReader&) = delete;
  EchoReader& operator=(const EchoReader&) = delete;
  ~EchoReader() { (void)Finish(); }

  // Stops the thread; the reads in the order they came.
  std::vector<Arrival> Finish() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      if (write(stop_, &one, sizeof one) == sizeof one) thread_.join();
      close(stop_);
      close(epoll_);
    }
    return std::move(log_);
  }

 private:
  void Watch(int fd, std::size_t index) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = index;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  void Run() {
    epoll_event events[64];
    char buffer[65536];
    for (;;) {
      const int ready = epoll_wait(epoll_, events, 64, -1);
      const auto now = SteadyClock::now();
      for (int k = 0; k < ready; ++k) {
        const std::size_t index = events[k].data.u64;
        if (index == callers_.size()) return;
        const ssize_t n = read(callers_[index], buffer, sizeof buffer);
        if (n > 0)
          log_.push_back({now, index, std::string(buffer, static_cast<std::size_t>(n))});
        else
          epoll_ctl(epoll_, EPOLL_CTL_DEL, callers_[index], nullptr);
      }
    }
  }

  const std::vector<int>& callers_;
  int epoll_ = -1;
  int stop_ = -1;
  std::vector<Arrival> log_;
  std::thread thread_;
};

char KeyOfRound(int round) { return kTyping[static_cast<std::size_t>(round) % kTyping.size()]; }

// Each caller's own key-to-echo times in microseconds: for every round, from
// the key's send to the first read after it that holds the key, before the
// caller's next key. `missing` counts echoes that never came.
std::vector<double> MatchEchoes(const std::vector<std::vector<SteadyClock::time_point>>& sent,
                                const std::vector<Arrival>& log, int& missing) {
  std::vector<double> latencies;
  for (std::size_t caller = 0; caller < sent.front().size(); ++caller)
    for (int round = 0; round < kRounds; ++round) {
      const auto from = sent[round][caller];
      const auto until = round + 1 < kRounds ? sent[round + 1][caller] : SteadyClock::time_point::max();
      std::string echo;
      bool found = false;
      for (const Arrival& arrival : log) {
        if (arrival.caller != caller || arrival.at < from || arrival.at >= until) continue;
        echo += arrival.bytes;
        if (echo.find(KeyOfRound(round)) != std::string::npos) {
          latencies.push_back(std::chrono::duration<double, std::micro>(arrival.at - from).count());
          found = true;
          break;
        }
      }
      missing += found ? 0 : 1;
    }
  return latencies;
}

// Every caller types a key per round, paced as asked; the microseconds from
// each key to its echo.
std::vector<double> TypeRounds(const std::vector<int>& callers, Pacing pacing, int& missing) {
  std::vector<std::vector<SteadyClock::time_point>> sent(kRounds, std::vector<SteadyClock::time_point>(callers.size()));
  EchoReader reader(callers);
  for (int round = 0; round < kRounds; ++round) {
    const char key = KeyOfRound(round);
    const auto start = SteadyClock::now();
    for (std::size_t i = 0; i < callers.size(); ++i) {
      if (pacing == Pacing::kStaggered) std::this_thread::sleep_until(start + kBetweenKeys * i / callers.size());
      sent[round][i] = SteadyClock::now();
      SendAll(callers[i], std::string_view(&key, 1));
    }
    std::this_thread::sleep_until(start + kBetweenKeys);
  }
  std::this_thread::sleep_for(kBetweenKeys);
  return MatchEchoes(sent, reader.Finish(), missing);
}

uint64_t CpuNanoseconds(const std::vector<pid_t>& pids) {
  uint64_t total = 0;
  for (pid_t pid : pids)
    if (auto s = ReadSchedStat(pid)) total += s->cpuNs;
  return total;
}

// The echo of each caller waited for in turn, caller after caller: each
// echo's time includes the reads of the callers before it.
std::vector<double> TypeRoundsReadingInTurn(const std::vector<int>& callers) {
  std::vector<double> latencies;
  for (int round = 0; round < kRounds; ++round) {
    const char key = KeyOfRound(round);
    std::vector<SteadyClock::time_point> sent(callers.size());
    for (std::size_t i = 0; i < callers.size(); ++i) {
      sent[i] = SteadyClock::now();
      SendAll(callers[i], std::string_view(&key, 1));
    }
    for (std::size_t i = 0; i < callers.size(); ++i) {
      std::string echo;
      while (echo.find(key) == std::string::npos && ReadSome(callers[i], echo, 1000) > 0) {
      }
      latencies.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - sent[i]).count());
      while (ReadSome(callers[i], echo, 0) > 0) {
      }
    }
    std::this_thread::sleep_for(kBetweenKeys);
  }
  return latencies;
}

// The processes and their callers, 1 or 32 of either kind.
struct Group {
  std::vector<pid_t> pids;
  std::vector<int> callers;
  Group First() const { return {{pids.front()}, {callers.front()}}; }
};

// CPU nanoseconds the group used while its callers typed, paced as asked.
uint64_t Chat(const Group& group, Pacing pacing, std::vector<double>& latencies, int& missing) {
  const uint64_t before = CpuNanoseconds(group.pids);
  latencies = TypeRounds(group.callers, pacing, missing);
  return CpuNanoseconds(group.pids) - before;
}

void BM_ThirtyTwoDoors(benchmark::State& state) {
  std::vector<std::unique_ptr<DoorSession>> doors;
  std::vector<std::string> errors(kDoors);
  std::vector<std::thread> starting;
  for (int i = 0; i < kDoors; ++i) doors.push_back(std::make_unique<DoorSession>());
  for (int i = 0; i < kDoors; ++i) starting.emplace_back([&, i] { (void)doors[i]->Start({}, "Press Ctrl + R", errors[i]); });
  for (std::thread& t : starting) t.join();
  for (const std::string& error : errors)
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  std::vector<EchoServer> servers;
  for (int i = 0; i < kDoors; ++i) servers.push_back(StartEchoServer());
  Group allDoors, allServers;
  for (auto& door : doors) {
    allDoors.pids.push_back(door->Pid());
    allDoors.callers.push_back(door->Caller());
  }
  for (const EchoServer& server : servers) {
    allServers.pids.push_back(server.pid);
    allServers.callers.push_back(server.caller);
  }
  const std::pair<Pacing, std::string> pacings[] = {{Pacing::kAtOnce, "at_once"}, {Pacing::kStaggered, "staggered"}};
  const std::pair<const Group*, std::string> kinds[] = {{&allDoors, "doors"}, {&allServers, "servers"}};
  for (auto _ : state) {
    int missing = 0;
    for (const auto& [pacing, pacingName] : pacings)
      for (const auto& [group, kindName] : kinds) {
        std::vector<double> one, all;
        (void)Chat(group->First(), pacing, one, missing);
        const uint64_t cpu = Chat(*group, pacing, all, missing);
        const std::string prefix = kindName + "_" + pacingName;
        state.counters[prefix + "_one_median_us"] = Median(one);
        state.counters[prefix + "_32_median_us"] = Median(all);
        state.counters[prefix + "_32_p90_us"] = Percentile(all, 0.9);
        state.counters[prefix + "_32_vs_one"] = Median(one) > 0 ? Median(all) / Median(one) : 0;
        state.counters[prefix + "_cpu_ms"] = static_cast<double>(cpu) / 1e6;
      }
    state.counters["cpu_vs_echo"] = state.counters["servers_at_once_cpu_ms"]
                                        ? state.counters["doors_at_once_cpu_ms"] / state.counters["servers_at_once_cpu_ms"]
                                        : 0;
    state.counters["echoes_missing"] = missing;
    for (const auto& [group, kindName] : kinds) {
      state.counters[kindName + "_read_in_turn_one_median_us"] = Median(TypeRoundsReadingInTurn(group->First().callers));
      state.counters[kindName + "_read_in_turn_32_median_us"] = Median(TypeRoundsReadingInTurn(group->callers));
    }
  }
  for (EchoServer& server : servers) {
    close(server.caller);
    StopProcess(server.pid);
  }
}

}  // namespace

BENCHMARK(BM_ThirtyTwoDoors)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
