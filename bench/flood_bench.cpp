// A caller who sends without pause into the window chat: what the door's CPU
// costs per byte taken, against its floor, a raw echo server (read 4 KiB,
// write it back) fed the same way in the same run. Goal: at most 3x.
//   BM_PacedFlood: 64 bytes each millisecond, as a fast line brings them;
//     the ratio is the goal's figure.
//   BM_Flood: as fast as the door takes it; the door's rate and the ratio
//     (the echo server's reads are full then, the door's work per byte is
//     the chat's own) are shown for reference.
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

#include "door_session.h"

namespace {

using namespace bench;

constexpr std::string_view kChatReady = "Press Ctrl + R";
constexpr auto kMeasure = std::chrono::seconds(3);
constexpr std::size_t kPacedChunk = 64;

// Bytes the process has read so far (rchar of /proc/<pid>/io).
uint64_t BytesRead(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  uint64_t value = 0;
  while (in >> name >> value)
    if (name == "rchar:") return value;
  return 0;
}

// The floor: a process that echoes what one connection sends.
struct EchoServer {
  pid_t pid = -1;
  int port = 0;
  bool Start() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0) return false;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    pid = fork();
    if (pid == 0) {
      int fd = accept(listener, nullptr, nullptr);
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t done = 0, w; done < n; done += w)
          if ((w = write(fd, buffer + done, static_cast<std::size_t>(n - done))) <= 0) _exit(0);
      _exit(0);
    }
    close(listener);
    return pid > 0;
  }
  ~EchoServer() {
    if (pid > 0) StopProcess(pid);
  }
};

// Sends the chat's text to fd for kMeasure (paced: one chunk a millisecond)
// while everything that comes back is read; the CPU nanoseconds and bytes
// the process took meanwhile.
struct FloodFigures {
  double cpuNs = 0;
  double bytes = 0;
};
FloodFigures Flood(int fd, pid_t pid, bool paced) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    std::string sink;
    while (!done) {
      ReadSome(fd, sink, 10);
      sink.clear();
    }
  });
  std::string text;
  while (text.size() < 4096) text += "a caller who keeps sending, line after line\r";
  const std::string_view chunk = paced ? std::string_view(text).substr(0, kPacedChunk) : std::string_view(text);
  std::optional<SchedStat> before = ReadSchedStat(pid);
  const uint64_t readBefore = BytesRead(pid);
  const auto start = SteadyClock::now();
  auto next = start;
  while (SteadyClock::now() - start < kMeasure) {
    if (!SendAll(fd, chunk)) break;
    if (paced) {
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
  }
  std::optional<SchedStat> after = ReadSchedStat(pid);
  const uint64_t readAfter = BytesRead(pid);
  done = true;
  reader.join();
  if (!before || !after) return {};
  return {static_cast<double>(after->cpuNs - before->cpuNs), static_cast<double>(readAfter - readBefore)};
}

void RunFlood(benchmark::State& state, bool paced) {
  for (auto _ : state) {
    EchoServer echo;
    if (!echo.Start()) {
      state.SkipWithError("no echo server");
      return;
    }
    int echoCaller = ConnectTcp(echo.port);
    FloodFigures floor = Flood(echoCaller, echo.pid, paced);
    close(echoCaller);

    DoorSession door;
    std::string error;
    if (!door.Start({}, kChatReady, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    FloodFigures figures = Flood(door.Caller(), door.Pid(), paced);
    if (figures.bytes == 0 || floor.bytes == 0) {
      state.SkipWithError("nothing was taken");
      return;
    }
    const double doorPerByte = figures.cpuNs / figures.bytes, floorPerByte = floor.cpuNs / floor.bytes;
    state.counters["door_ns_per_byte"] = doorPerByte;
    state.counters["echo_ns_per_byte"] = floorPerByte;
    state.counters["ratio"] = doorPerByte / floorPerByte;
    state.counters["door_MB_per_s"] = figures.bytes / 1e6 / std::chrono::duration<double>(kMeasure).count();
    state.counters["door_cpu_percent"] =
        100.0 * figures.cpuNs / 1e9 / std::chrono::duration<double>(kMeasure).count();
  }
}

void BM_PacedFlood(benchmark::State& state) { RunFlood(state, true); }
void BM_Flood(benchmark::State& state) { RunFlood(state, false); }

}  // namespace

BENCHMARK(BM_PacedFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
