// 32 doors, each in the window chat with a caller who types, against their
// floor in the same run: 32 raw echo servers with callers who type the same.
//   cpu_vs_echo: the doors' CPU time over the servers' (goal: at most 3)
//   echo latency with 32 doors against one door alone (goal: not growing)
// CPU comes from /proc/<pid>/schedstat. Door binary: $KALVOR_BIN, else
// "kalvor" next to this program.
#include <benchmark/benchmark.h>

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

// Every caller types a key per round; the echo of each is waited for. The
// microseconds from each key to its echo.
std::vector<double> TypeRounds(const std::vector<int>& callers) {
  std::vector<double> latencies;
  for (int round = 0; round < kRounds; ++round) {
    const char key = kTyping[static_cast<std::size_t>(round) % kTyping.size()];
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

uint64_t CpuNanoseconds(const std::vector<pid_t>& pids) {
  uint64_t total = 0;
  for (pid_t pid : pids)
    if (auto s = ReadSchedStat(pid)) total += s->cpuNs;
  return total;
}

// CPU nanoseconds the processes used while their callers typed, and the
// echo latencies.
std::pair<uint64_t, std::vector<double>> Chat(const std::vector<pid_t>& pids, const std::vector<int>& callers) {
  const uint64_t before = CpuNanoseconds(pids);
  std::vector<double> latencies = TypeRounds(callers);
  return {CpuNanoseconds(pids) - before, latencies};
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
  std::vector<pid_t> doorPids, serverPids;
  std::vector<int> doorCallers, serverCallers;
  for (auto& door : doors) {
    doorPids.push_back(door->Pid());
    doorCallers.push_back(door->Caller());
  }
  for (const EchoServer& server : servers) {
    serverPids.push_back(server.pid);
    serverCallers.push_back(server.caller);
  }
  for (auto _ : state) {
    auto [oneCpu, oneLatency] = Chat({doorPids[0]}, {doorCallers[0]});
    auto [oneServerCpu, oneServerLatency] = Chat({serverPids[0]}, {serverCallers[0]});
    auto [doorsCpu, doorsLatency] = Chat(doorPids, doorCallers);
    auto [serversCpu, serversLatency] = Chat(serverPids, serverCallers);
    state.counters["doors_cpu_ms"] = static_cast<double>(doorsCpu) / 1e6;
    state.counters["echo_servers_cpu_ms"] = static_cast<double>(serversCpu) / 1e6;
    state.counters["cpu_vs_echo"] = serversCpu ? static_cast<double>(doorsCpu) / static_cast<double>(serversCpu) : 0;
    state.counters["latency_one_door_median_us"] = Median(oneLatency);
    state.counters["latency_32_doors_median_us"] = Median(doorsLatency);
    state.counters["latency_32_servers_median_us"] = Median(serversLatency);
    state.counters["latency_one_server_median_us"] = Median(oneServerLatency);
  }
  for (EchoServer& server : servers) {
    close(server.caller);
    StopProcess(server.pid);
  }
}

}  // namespace

BENCHMARK(BM_ThirtyTwoDoors)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
