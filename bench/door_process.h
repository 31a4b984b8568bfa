#pragma once
// The real door as the benchmarks run it: its binary, a temporary node
// directory with the door linked in as ./kalvor, the process started there,
// and the CPU time it uses (nanoseconds, from /proc/<pid>/schedstat).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// $KALVOR_BIN, else "kalvor" next to this program.
inline std::string DoorBinary() {
  if (const char* bin = std::getenv("KALVOR_BIN")) return bin;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kalvor").string();
}

// A new directory /tmp/<prefix>-XXXXXX with the door linked in and a
// KALVOR.CFG of default settings, made by the kalvorcfg beside the door (a
// door without its configuration shows the error for a while first).
inline std::filesystem::path MakeDoorNode(const std::string& prefix, const std::string& binary) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  std::filesystem::path node = mkdtemp(pattern.data());
  std::filesystem::create_symlink(std::filesystem::absolute(binary), node / "kalvor");
  const std::filesystem::path tool = std::filesystem::absolute(binary).parent_path() / "kalvorcfg";
  std::ofstream(node / "defaults.txt").flush();
  const std::string make = tool.string() + " text2cfg " + (node / "defaults.txt").string() + " " +
                           (node / "KALVOR.CFG").string() + " > /dev/null 2>&1";
  if (std::filesystem::exists(tool) && std::system(make.c_str()) != 0)
    std::filesystem::remove(node / "KALVOR.CFG");
  return node;
}

// Starts ./kalvor in the node with the options and NAME=value settings added
// to its environment. With stderrPipe, the door's stderr goes into a pipe
// whose reading end is stored there.
inline pid_t StartDoor(const std::filesystem::path& node, const std::vector<std::string>& options,
                       int* stderrPipe = nullptr, const std::vector<std::string>& environment = {}) {
  int errPipe[2] = {-1, -1};
  if (stderrPipe && pipe(errPipe) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (stderrPipe) {
      dup2(errPipe[1], 2);
      close(errPipe[0]);
      close(errPipe[1]);
    }
    if (chdir(node.c_str()) != 0) _exit(127);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>("./kalvor")};
    for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
    argv.push_back(nullptr);
    execv("./kalvor", argv.data());
    _exit(127);
  }
  if (stderrPipe) {
    close(errPipe[1]);
    *stderrPipe = errPipe[0];
  }
  return pid;
}

inline void StopDoor(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// CPU time in nanoseconds and the number of times the process was put on a
// CPU (each wake-up is one), from /proc/<pid>/schedstat.
struct SchedStat {
  uint64_t cpuNs = 0;
  uint64_t runs = 0;
};

inline std::optional<SchedStat> ReadSchedStat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  SchedStat s;
  uint64_t waitNs = 0;
  if (!(in >> s.cpuNs >> waitNs >> s.runs)) return std::nullopt;
  return s;
}

// The share of one core, in percent, the process used while the caller
// slept for `measure`; nothing when it ended before it was measured.
inline std::optional<double> CpuPercentOver(pid_t pid, std::chrono::steady_clock::duration measure) {
  std::optional<SchedStat> before = ReadSchedStat(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(measure);
  std::optional<SchedStat> after = ReadSchedStat(pid);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!before || !after) return std::nullopt;
  return 100.0 * static_cast<double>(after->cpuNs - before->cpuNs) / 1e9 / seconds;
}
