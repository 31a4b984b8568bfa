// A 1 MiB file shown to the caller with the sysop's Alt-V, as the caller
// receives it on loopback TCP, against its floor: `cat` of the same file
// into a socket, measured in the same run.
//   throughput_vs_cat: the door's throughput as a share of cat's (goal: at
//     least 0.25)
//   writes_per_mib: the door's write calls while it shows the file (goal: at
//     most 260)
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <functional>

#include "door_session.h"

namespace {

using namespace bench;

constexpr std::size_t kFileBytes = 1 << 20;
constexpr std::string_view kEnd = "END OF THE MEGABYTE";
constexpr int kRounds = 5;

// Text lines of 78 characters with a colour change now and then, the end
// marker last.
std::string MegabyteFile() {
  std::string file;
  file.reserve(kFileBytes + 100);
  for (int line = 0; file.size() + 80 + kEnd.size() < kFileBytes; ++line) {
    if (line % 8 == 0) file += "\x1b[1;3" + std::to_string(line % 7 + 1) + "m";
    for (int i = 0; i < 78; ++i) file.push_back(static_cast<char>('a' + (line + i) % 26));
    file += "\r\n";
  }
  file += kEnd;
  file += "\r\n";
  return file;
}

// Milliseconds cat takes to put the file into a socket that we read.
std::optional<double> CatMilliseconds(const fs::path& file, std::size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return std::nullopt;
  auto start = SteadyClock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pair[1], 1);
    close(pair[0]);
    close(pair[1]);
    execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[1]);
  std::string chunk;
  std::size_t total = 0;
  while (total < size) {
    std::size_t n = ReadSome(pair[0], chunk, 2000);
    if (n == 0) break;
    total += n;
    chunk.clear();
  }
  close(pair[0]);
  waitpid(pid, nullptr, 0);
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// One Alt-V of the file, from the sysop's Enter on the file name to the end
// marker at the caller; the viewer's Enter after it. Bytes received, or 0.
std::size_t ShowOnce(DoorSession& door, const std::function<void()>& onEnter) {
  door.SysopCommand("ext 47");
  door.SysopCommand("text BIG.TXT");
  door.DrainCaller();
  door.DrainSysop();
  onEnter();
  door.SysopCommand("key 13");
  std::string seen;
  std::size_t total = 0;
  while (seen.find(kEnd) == std::string::npos) {
    // Only the tail is kept: the marker may be cut between two reads.
    if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
    std::size_t n = ReadSome(door.Caller(), seen, 5000);
    if (n == 0) return 0;
    total += n;
  }
  return total;
}

void EndShow(DoorSession& door) {
  door.DrainCaller();
  door.SysopCommand("key 13");  // the viewer's Enter
  door.DrainCaller();
  door.DrainSysop();
}

void BM_DisplayMegabyte(benchmark::State& state) {
  const std::string file = MegabyteFile();
  SessionSetup setup;
  setup.page = true;
  setup.sysop = true;
  setup.files = {{"BIG.TXT", file}};
  DoorSession door;
  std::string error;
  if (!door.Start(setup, "Page reason : ", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> doorMs, catMs, cpuMs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::optional<SchedStat> cpuBefore;
      SteadyClock::time_point start;
      std::size_t got = ShowOnce(door, [&] {
        cpuBefore = ReadSchedStat(door.Pid());
        start = SteadyClock::now();
      });
      if (got == 0) {
        state.SkipWithError("the display did not arrive");
        return;
      }
      doorMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
      auto cpuAfter = ReadSchedStat(door.Pid());
      if (cpuBefore && cpuAfter) cpuMs.push_back(static_cast<double>(cpuAfter->cpuNs - cpuBefore->cpuNs) / 1e6);
      EndShow(door);
      if (auto cat = CatMilliseconds(door.Node() / "BIG.TXT", file.size())) catMs.push_back(*cat);
    }
  }
  std::size_t counted = 0;
  std::optional<uint64_t> writes = CountWriteCalls(door.Pid(), [&] { counted = ShowOnce(door, [] {}); });
  EndShow(door);
  const double doorMedian = Median(doorMs), catMedian = Median(catMs);
  state.counters["door_ms"] = doorMedian;
  state.counters["door_cpu_ms"] = Median(cpuMs);
  state.counters["cat_ms"] = catMedian;
  state.counters["throughput_vs_cat"] = doorMedian > 0 ? catMedian / doorMedian : 0;
  if (writes && counted > 0)
    state.counters["writes_per_mib"] = static_cast<double>(*writes) * kFileBytes / static_cast<double>(counted);
}

}  // namespace

BENCHMARK(BM_DisplayMegabyte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
