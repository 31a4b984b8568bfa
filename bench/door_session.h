#pragma once
// A door session as the benchmarks drive it: the real door in a temporary
// node directory with a caller on loopback TCP (raw) and, when asked, the
// sysop on the console socket; and what the kernel counts for a process
// (CPU nanoseconds and wake-ups from /proc/<pid>/schedstat, system calls
// that read and write from /proc/<pid>/io).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "door_process.h"

namespace bench {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Read and write system calls made so far.
struct IoCounts {
  uint64_t reads = 0;
  uint64_t writes = 0;
};

inline std::optional<IoCounts> ReadIoCounts(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  uint64_t value = 0;
  IoCounts io;
  bool any = false;
  while (in >> name >> value) {
    if (name == "syscr:") io.reads = value, any = true;
    if (name == "syscw:") io.writes = value, any = true;
  }
  if (!any) return std::nullopt;
  return io;
}

// CPU share (percent of one core) and wake-ups a second over `measure`.
struct IdleFigures {
  double cpuPercent = 0;
  double wakeupsPerSecond = 0;
};

inline std::optional<IdleFigures> MeasureIdle(pid_t pid, SteadyClock::duration measure) {
  auto before = ReadSchedStat(pid);
  auto start = SteadyClock::now();
  std::this_thread::sleep_for(measure);
  auto after = ReadSchedStat(pid);
  double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  if (!before || !after) return std::nullopt;
  return IdleFigures{100.0 * static_cast<double>(after->cpuNs - before->cpuNs) / 1e9 / seconds,
                     static_cast<double>(after->runs - before->runs) / seconds};
}

// A process that only sleeps: the floor of every idle figure.
inline pid_t StartSleeper() {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The process's idle figures and the sleeper's over the same time.
struct IdleAndFloor {
  IdleFigures process, floor;
};
inline std::optional<IdleAndFloor> MeasureIdleBesideSleeper(pid_t pid, pid_t sleeper, SteadyClock::duration measure) {
  auto before = ReadSchedStat(sleeper);
  std::optional<IdleFigures> figures = MeasureIdle(pid, measure);
  auto after = ReadSchedStat(sleeper);
  if (!figures || !before || !after) return std::nullopt;
  const double seconds = std::chrono::duration<double>(measure).count();
  return IdleAndFloor{*figures, {100.0 * static_cast<double>(after->cpuNs - before->cpuNs) / 1e9 / seconds,
                                 static_cast<double>(after->runs - before->runs) / seconds}};
}
// <name>_cpu_percent, <name>_wakeups_per_s and the floor's.
template <class Counters>
void PutIdleCounters(Counters& counters, const std::string& name, const IdleAndFloor& figures) {
  counters[name + "_cpu_percent"] = figures.process.cpuPercent;
  counters[name + "_wakeups_per_s"] = figures.process.wakeupsPerSecond;
  counters["floor_cpu_percent"] = figures.floor.cpuPercent;
  counters["floor_wakeups_per_s"] = figures.floor.wakeupsPerSecond;
}

inline void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Reads what is there, waiting up to timeoutMs for the first byte; 0 when
// nothing came or the peer closed.
inline std::size_t ReadSome(int fd, std::string& into, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return 0;
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return 0;
  into.append(buffer, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// Reads until the text has arrived (true) or the time is over.
inline bool ReadUntil(int fd, std::string& into, std::string_view text, SteadyClock::duration timeout,
                      std::size_t searchFrom = 0) {
  auto until = SteadyClock::now() + timeout;
  while (into.find(text, searchFrom) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    if (left <= 0) return false;
    if (ReadSome(fd, into, static_cast<int>(std::min<long long>(left, 100))) == 0 && left <= 0) return false;
  }
  return true;
}

inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

inline int ConnectTcp(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// A connected pair of loopback TCP sockets: the reader's end and the
// writer's end.
inline std::optional<std::pair<int, int>> TcpPair() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return std::nullopt;
  }
  int reader = ConnectTcp(ntohs(address.sin_port));
  int writer = reader < 0 ? -1 : accept(listener, nullptr, nullptr);
  close(listener);
  if (writer < 0) {
    if (reader >= 0) close(reader);
    return std::nullopt;
  }
  int on = 1;
  setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return std::make_pair(reader, writer);
}

inline int ConnectUnix(const fs::path& path, SteadyClock::duration timeout) {
  auto until = SteadyClock::now() + timeout;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  while (SteadyClock::now() < until) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// The peak resident memory of a living process (VmHWM), in kilobytes.
inline std::optional<long> PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return std::nullopt;
}

// What a session starts with.
struct SessionSetup {
  bool page = false;             // /Y: the caller pages the sysop
  bool sysop = false;            // a client on the console socket
  bool lineChat = false;         // a caller without ANSI: the line chat
  std::string link = "raw";      // what follows the address in --link
  // --console=station:DIR for the node instead of a socket in the node;
  // the sysop's client connects to DIR/node<N>.sock.
  std::string stationDirectory;
  int node = 1;
  std::vector<std::pair<std::string, std::string>> files;  // written into the node
  std::vector<std::string> environment;                    // NAME=value for the door
};

// The door with its caller connected (and its sysop, when asked), past the
// start-up signal.
class DoorSession {
 public:
  DoorSession() = default;
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;
  ~DoorSession() { Stop(); }

  // Connects and reads until `ready` shows on the caller's screen.
  bool Start(const SessionSetup& setup, std::string_view ready, std::string& error) {
    std::string binary = DoorBinary();
    if (!fs::exists(binary)) return Fail(error, "no door binary at " + binary);
    node_ = MakeDoorNode("kalvor-bench", binary);
    std::ofstream(node_ / "DORINFO1.DEF", std::ios::binary)
        << "MY BBS\r\nJANE\r\nDOE\r\nCOM1\r\n38400 BAUD,N,8,1\r\n" << setup.node
        << "\r\nJOHN\r\nSMITH\r\nSPRINGFIELD\r\n"
        << (setup.lineChat ? "0" : "1") << "\r\n100\r\n60\r\n";
    for (const auto& [name, bytes] : setup.files) std::ofstream(node_ / name, std::ios::binary) << bytes;
    std::vector<std::string> options = {"--speaker=none", "--link=listen:127.0.0.1:0," + setup.link};
    console_ = setup.stationDirectory.empty()
                   ? node_ / "console.sock"
                   : fs::path(setup.stationDirectory) / ("node" + std::to_string(setup.node) + ".sock");
    if (!setup.stationDirectory.empty())
      options.push_back("--console=station:" + setup.stationDirectory);
    else
      options.push_back(setup.sysop ? "--console=socket:" + console_.string() : "--console=none");
    if (setup.page) options.push_back("/Y");
    int doorErrors = -1;
    pid_ = StartDoor(node_, options, &doorErrors, setup.environment);
    if (pid_ < 0) return Fail(error, "the door did not start");
    std::optional<int> port = ListeningPort(doorErrors);
    close(doorErrors);
    if (!port) return Fail(error, "the door did not listen");
    caller_ = ConnectTcp(*port);
    if (caller_ < 0) return Fail(error, "no connection to the door");
    if (setup.sysop) {
      sysop_ = ConnectUnix(console_, std::chrono::seconds(5));
      if (sysop_ < 0) return Fail(error, "no console socket");
    }
    if (!ReadUntil(caller_, seen_, ready, std::chrono::seconds(20)))
      return Fail(error, "the caller never saw \"" + std::string(ready) + "\"");
    DrainCaller();
    DrainSysop();
    return true;
  }

  void Stop() {
    if (caller_ >= 0) close(caller_);
    if (sysop_ >= 0) close(sysop_);
    caller_ = sysop_ = -1;
    if (pid_ > 0) StopDoor(pid_);
    pid_ = -1;
    std::error_code ec;
    if (!node_.empty()) fs::remove_all(node_, ec);
    node_.clear();
  }

  pid_t Pid() const { return pid_; }

  int Caller() const { return caller_; }
  int Sysop() const { return sysop_; }
  const fs::path& Node() const { return node_; }
  std::string& Seen() { return seen_; }

  // A new client on the console socket, which starts with a whole frame.
  bool ReconnectSysop() {
    if (sysop_ >= 0) close(sysop_);
    sysop_ = ConnectUnix(console_, std::chrono::seconds(5));
    return sysop_ >= 0;
  }

  bool SysopCommand(std::string_view line) { return SendAll(sysop_, std::string(line) + "\n"); }

  // Output still on its way to either side; the byte counts.
  std::size_t DrainCaller(int quietMs = 30) { return Drain(caller_, quietMs); }
  std::size_t DrainSysop(int quietMs = 30) { return sysop_ < 0 ? 0 : Drain(sysop_, quietMs); }

 private:
  static std::size_t Drain(int fd, int quietMs) {
    std::string rest;
    std::size_t total = 0;
    while (std::size_t n = ReadSome(fd, rest, quietMs)) {
      total += n;
      rest.clear();
    }
    return total;
  }

  static bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
  }

  static std::optional<int> ListeningPort(int fd) {
    std::string text;
    constexpr std::string_view kListening = "listening on 127.0.0.1:";
    auto until = SteadyClock::now() + std::chrono::seconds(5);
    while (SteadyClock::now() < until) {
      std::size_t at = text.find(kListening);
      std::size_t end = at == std::string::npos ? at : text.find('\n', at);
      if (end != std::string::npos) return std::atoi(text.c_str() + at + kListening.size());
      if (ReadSome(fd, text, 100) == 0 && waitpid(-1, nullptr, WNOHANG) > 0) break;
    }
    return std::nullopt;
  }

  fs::path node_;
  fs::path console_;  // the console socket
  pid_t pid_ = -1;
  int caller_ = -1;
  int sysop_ = -1;
  std::string seen_;
};

// The write and send calls the process makes while `action` runs, counted
// by strace attached to it (which slows it: time nothing meanwhile); nullopt
// without strace.
template <class Action>
std::optional<uint64_t> CountWriteCalls(pid_t pid, Action action) {
  if (!fs::exists("/usr/bin/strace")) return std::nullopt;
  const fs::path summary = fs::temp_directory_path() / ("kalvor-strace-" + std::to_string(getpid()));
  const std::string target = std::to_string(pid);
  pid_t tracer = fork();
  if (tracer == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execl("/usr/bin/strace", "strace", "-c", "-e", "trace=write,writev,sendto,sendmsg", "-o", summary.c_str(), "-p",
          target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Attached once the process names its tracer.
  auto until = SteadyClock::now() + std::chrono::seconds(5);
  for (;;) {
    std::ifstream status("/proc/" + target + "/status");
    std::string line;
    bool traced = false;
    while (std::getline(status, line))
      if (line.rfind("TracerPid:", 0) == 0) traced = std::atoi(line.c_str() + 10) != 0;
    if (traced) break;
    if (SteadyClock::now() > until) {
      StopProcess(tracer);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  action();
  kill(tracer, SIGINT);
  waitpid(tracer, nullptr, 0);
  // Lines: % time, seconds, usecs/call, calls, [errors,] syscall.
  std::ifstream in(summary);
  std::string line;
  uint64_t calls = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.size() < 5 || words.back() == "total" || words[0].find_first_not_of("0123456789.") != std::string::npos)
      continue;
    calls += std::stoull(words[3]);
  }
  fs::remove(summary);
  return calls;
}

// The value below which `fraction` of the values lie (0.5: the median).
inline double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

inline double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

inline double Highest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace bench
