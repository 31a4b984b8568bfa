// The window chat as a caller feels it: the real door in a temporary node
// directory with the caller on a loopback TCP socket (raw, no telnet).
//   BM_CallerKeyEcho: a key typed by the caller comes back as its echo within
//     1 ms (median) and costs a handful of bytes, not a redraw.
//   BM_IdleChatCpu: a chat where nobody types uses below 1% of one core.
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 2000;
constexpr auto kChatReadyWait = std::chrono::seconds(15);  // the start-up signal takes about 4.7 s
constexpr auto kIdleMeasure = std::chrono::seconds(4);
constexpr std::string_view kChatReady = "Press Ctrl + R";
constexpr std::string_view kTyping = "the quick brown fox jumps over a lazy dog ";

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
  long utime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) return utime + std::stol(field);
  }
  return -1;
}

// Reads what is there, waiting up to `timeoutMs` for the first byte.
std::size_t ReadSome(int fd, std::string& into, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return 0;
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);  // poll said it will not block
  if (n <= 0) return 0;
  into.append(buffer, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// The door in a node directory, with its caller connected and the window
// chat on the caller's screen.
class ChatDoor {
 public:
  bool Start(std::string& error) {
    std::string binary = DoorBinary();
    if (!fs::exists(binary)) return Fail(error, "no door binary at " + binary);
    char pattern[] = "/tmp/kalvor-chat-bench-XXXXXX";
    node_ = mkdtemp(pattern);
    fs::create_symlink(fs::absolute(binary), node_ / "kalvor");
    std::ofstream(node_ / "DORINFO1.DEF", std::ios::binary)
        << "MY BBS\r\nJANE\r\nDOE\r\nCOM1\r\n38400 BAUD,N,8,1\r\n1\r\nJOHN\r\nSMITH\r\n"
           "SPRINGFIELD\r\n1\r\n100\r\n60\r\n";
    int errPipe[2];
    if (pipe(errPipe) != 0) return Fail(error, "no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(errPipe[1], 2);
      close(errPipe[0]);
      if (chdir(node_.c_str()) != 0) _exit(127);
      execl("./kalvor", "./kalvor", "--console=none", "--speaker=none",
            "--link=listen:127.0.0.1:0,raw", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(errPipe[1]);
    std::optional<int> port = ListeningPort(errPipe[0]);
    close(errPipe[0]);
    if (!port) return Fail(error, "the door did not listen");
    if (!Connect(*port)) return Fail(error, "no connection to the door");
    std::string seen;
    auto until = Clock::now() + kChatReadyWait;
    while (seen.find(kChatReady) == std::string::npos) {
      if (Clock::now() > until) return Fail(error, "the chat did not start");
      ReadSome(socket_, seen, 100);
    }
    Drain();
    return true;
  }

  ~ChatDoor() {
    if (socket_ >= 0) close(socket_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!node_.empty()) fs::remove_all(node_, ec);
  }

  int Socket() const { return socket_; }
  pid_t Pid() const { return pid_; }

  // Whatever output is still on its way.
  std::size_t Drain() {
    std::string rest;
    std::size_t total = 0;
    while (std::size_t n = ReadSome(socket_, rest, 20)) total += n;
    return total;
  }

 private:
  static bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
  }

  static std::optional<int> ListeningPort(int fd) {
    std::string text;
    constexpr std::string_view kListening = "listening on 127.0.0.1:";
    auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
      std::size_t at = text.find(kListening);
      std::size_t end = at == std::string::npos ? at : text.find('\n', at);
      if (end != std::string::npos) return std::atoi(text.c_str() + at + kListening.size());
      if (ReadSome(fd, text, 100) == 0 && waitpid(-1, nullptr, WNOHANG) > 0) break;
    }
    return std::nullopt;
  }

  bool Connect(int port) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
  }

  fs::path node_;
  pid_t pid_ = -1;
  int socket_ = -1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(p * (values.size() - 1))];
}

void BM_CallerKeyEcho(benchmark::State& state) {
  ChatDoor door;
  std::string error;
  if (!door.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> latencies, bytes;
  latencies.reserve(kKeys);
  bytes.reserve(kKeys);
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) {
      const char key = kTyping[static_cast<std::size_t>(i) % kTyping.size()];
      std::string echo;
      auto sent = Clock::now();
      if (send(door.Socket(), &key, 1, 0) != 1) {
        state.SkipWithError("the door closed the line");
        return;
      }
      while (echo.find(key) == std::string::npos)
        if (ReadSome(door.Socket(), echo, 1000) == 0) {
          state.SkipWithError("no echo within a second");
          return;
        }
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      // A key that ends a row may bring a wrapped word or a scrolled window.
      while (ReadSome(door.Socket(), echo, 0) > 0) {
      }
      bytes.push_back(static_cast<double>(echo.size()));
    }
  }
  state.counters["echo_median_us"] = Median(latencies);
  state.counters["echo_p99_us"] = Percentile(latencies, 0.99);
  state.counters["bytes_per_key_median"] = Median(bytes);
  state.counters["bytes_per_key_mean"] =
      std::accumulate(bytes.begin(), bytes.end(), 0.0) / static_cast<double>(bytes.size());
  state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
}

void BM_IdleChatCpu(benchmark::State& state) {
  ChatDoor door;
  std::string error;
  if (!door.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    long before = CpuTicks(door.Pid());
    auto start = Clock::now();
    std::this_thread::sleep_for(kIdleMeasure);
    long after = CpuTicks(door.Pid());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (before < 0 || after < 0) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    double cpuSeconds = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    state.counters["cpu_percent"] = 100.0 * cpuSeconds / seconds;
    state.counters["bytes_sent_idle"] = static_cast<double>(door.Drain());
  }
}

}  // namespace

BENCHMARK(BM_CallerKeyEcho)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleChatCpu)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
