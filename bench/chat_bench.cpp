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
#include <string>
#include <vector>

#include "door_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 2000;
constexpr auto kChatReadyWait = std::chrono::seconds(15);  // the start-up signal takes about 4.7 s
constexpr auto kIdleMeasure = std::chrono::seconds(4);
constexpr std::string_view kChatReady = "Press Ctrl + R";
constexpr std::string_view kTyping = "the quick brown fox jumps over a lazy dog ";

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
    node_ = MakeDoorNode("kalvor-chat-bench", binary);
    std::ofstream(node_ / "DORINFO1.DEF", std::ios::binary)
        << "MY BBS\r\nJANE\r\nDOE\r\nCOM1\r\n38400 BAUD,N,8,1\r\n1\r\nJOHN\r\nSMITH\r\n"
           "SPRINGFIELD\r\n1\r\n100\r\n60\r\n";
    int doorErrors = -1;
    pid_ = StartDoor(node_, {"--console=none", "--speaker=none", "--link=listen:127.0.0.1:0,raw"}, &doorErrors);
    if (pid_ < 0) return Fail(error, "no pipe");
    std::optional<int> port = ListeningPort(doorErrors);
    close(doorErrors);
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
    if (pid_ > 0) StopDoor(pid_);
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
    std::optional<double> cpuPercent = CpuPercentOver(door.Pid(), kIdleMeasure);
    if (!cpuPercent) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    state.counters["cpu_percent"] = *cpuPercent;
    state.counters["bytes_sent_idle"] = static_cast<double>(door.Drain());
  }
}

}  // namespace

BENCHMARK(BM_CallerKeyEcho)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleChatCpu)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
