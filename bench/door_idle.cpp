// CPU use of the real door while it waits for a key: a local start in a
// temporary node directory, measured from /proc/<pid>/stat once the start-up
// signal is over and the door sits in the chat. Goal: below 1% of one core.
//   door binary: $KALVOR_BIN, else "kalvor" next to this program
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr auto kSettle = std::chrono::seconds(6);   // the start-up signal takes about 4.7 s
constexpr auto kMeasure = std::chrono::seconds(4);

std::string DoorBinary() {
  if (const char* bin = std::getenv("KALVOR_BIN")) return bin;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "kalvor").string();
}

// utime + stime of a process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      return utime + stime;
    }
  }
  return -1;
}

pid_t StartDoor(const fs::path& node, const std::string& binary) {
  fs::create_symlink(fs::absolute(binary), node / "kalvor");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(node.c_str()) != 0) _exit(127);
    std::string console = "--console=socket:" + (node / "console.sock").string();
    execl("./kalvor", "./kalvor", console.c_str(), "--speaker=none", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void BM_DoorIdle(benchmark::State& state) {
  std::string binary = DoorBinary();
  if (!fs::exists(binary)) {
    state.SkipWithError(("no door binary at " + binary).c_str());
    return;
  }
  for (auto _ : state) {
    char pattern[] = "/tmp/kalvor-bench-XXXXXX";
    fs::path node = mkdtemp(pattern);
    pid_t pid = StartDoor(node, binary);
    std::this_thread::sleep_for(kSettle);
    long before = CpuTicks(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    long after = CpuTicks(pid);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(node);
    if (before < 0 || after < 0) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    double cpuSeconds = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    state.counters["cpu_percent"] = 100.0 * cpuSeconds / seconds;
  }
}

}  // namespace

BENCHMARK(BM_DoorIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
