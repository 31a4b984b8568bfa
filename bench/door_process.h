#pragma once
// The real door as the benchmarks run it: its binary, a temporary node
// directory with the door linked in as ./kalvor, the process started there,
// and the CPU time it uses.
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

// A new directory /tmp/<prefix>-XXXXXX with the door linked in.
inline std::filesystem::path MakeDoorNode(const std::string& prefix, const std::string& binary) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  std::filesystem::path node = mkdtemp(pattern.data());
  std::filesystem::create_symlink(std::filesystem::absolute(binary), node / "kalvor");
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

// utime + stime of a process, in clock ticks; -1 when it is gone.
inline long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) return utime + std::stol(field);
  }
  return -1;
}

// The share of one core, in percent, the process used while the caller
// slept for `measure`; nothing when it ended before it was measured.
inline std::optional<double> CpuPercentOver(pid_t pid, std::chrono::steady_clock::duration measure) {
  long before = CpuTicks(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(measure);
  long after = CpuTicks(pid);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (before < 0 || after < 0) return std::nullopt;
  double cpuSeconds = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return 100.0 * cpuSeconds / seconds;
}
