// CPU use of the real door while it waits for a key: a local start in a
// temporary node directory, measured from /proc/<pid>/stat once the start-up
// signal is over and the door sits in the chat. Goal: below 1% of one core.
//   door binary: $KALVOR_BIN, else "kalvor" next to this program
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "door_process.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kSettle = std::chrono::seconds(6);   // the start-up signal takes about 4.7 s
constexpr auto kMeasure = std::chrono::seconds(4);

void BM_DoorIdle(benchmark::State& state) {
  std::string binary = DoorBinary();
  if (!fs::exists(binary)) {
    state.SkipWithError(("no door binary at " + binary).c_str());
    return;
  }
  for (auto _ : state) {
    fs::path node = MakeDoorNode("kalvor-bench", binary);
    pid_t pid = StartDoor(node, {"--console=socket:" + (node / "console.sock").string(), "--speaker=none"});
    std::this_thread::sleep_for(kSettle);
    std::optional<double> cpuPercent = CpuPercentOver(pid, kMeasure);
    StopDoor(pid);
    fs::remove_all(node);
    if (!cpuPercent) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    state.counters["cpu_percent"] = *cpuPercent;
  }
}

}  // namespace

BENCHMARK(BM_DoorIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
