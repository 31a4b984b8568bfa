// The window chat as the caller and the sysop feel it: the real door in a
// temporary node directory with the caller on a loopback TCP socket (raw)
// and the sysop on the console socket.
//   BM_CallerKeyEcho: a key typed by the caller comes back as its echo within
//     1 ms (median) and costs a handful of bytes, not a redraw.
//   BM_ConsoleBytesPerKey: what the sysop's client receives for each key the
//     caller types (goal: at most 200 bytes), against its floor: the cells
//     the key changed, 4 hexadecimal digits each.
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <numeric>

#include "door_session.h"
#include "platform/local_console/console_frame.h"

namespace {

using namespace bench;

constexpr int kKeys = 2000;
constexpr int kConsoleKeys = 300;
constexpr std::string_view kChatReady = "Press Ctrl + R";
constexpr std::string_view kTyping = "the quick brown fox jumps over a lazy dog ";

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(p * (values.size() - 1))];
}

char KeyNumber(int i) { return kTyping[static_cast<std::size_t>(i) % kTyping.size()]; }

void BM_CallerKeyEcho(benchmark::State& state) {
  DoorSession door;
  std::string error;
  if (!door.Start({}, kChatReady, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> latencies, bytes;
  latencies.reserve(kKeys);
  bytes.reserve(kKeys);
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) {
      const char key = KeyNumber(i);
      std::string echo;
      auto sent = SteadyClock::now();
      if (!SendAll(door.Caller(), std::string_view(&key, 1))) {
        state.SkipWithError("the door closed the line");
        return;
      }
      while (echo.find(key) == std::string::npos)
        if (ReadSome(door.Caller(), echo, 1000) == 0) {
          state.SkipWithError(("no echo of key " + std::to_string(i) + " within a second").c_str());
          return;
        }
      latencies.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - sent).count());
      // A key that ends a row may bring a wrapped word or a scrolled window.
      while (ReadSome(door.Caller(), echo, 0) > 0) {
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

// Cells that differ between two frames of one size.
std::size_t ChangedCells(const platform::ScreenGrid& a, const platform::ScreenGrid& b) {
  if (a.cells.size() != b.cells.size()) return b.cells.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i) n += a.cells[i] == b.cells[i] ? 0 : 1;
  return n;
}

void BM_ConsoleBytesPerKey(benchmark::State& state) {
  SessionSetup setup;
  setup.sysop = true;
  DoorSession door;
  std::string error;
  if (!door.Start(setup, kChatReady, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The sysop's screen as a client keeps it.
  platform::FrameReader reader;
  platform::ScreenGrid screen;
  auto readConsole = [&](int quietMs) {
    std::string got;
    std::size_t total = 0;
    while (std::size_t n = ReadSome(door.Sysop(), got, quietMs)) {
      total += n;
      reader.Feed(got);
      got.clear();
    }
    return total;
  };
  if (!door.ReconnectSysop()) {
    state.SkipWithError("no console socket");
    return;
  }
  door.SysopCommand("key 32");  // a whole frame to start from
  readConsole(100);
  if (!reader.TakeFrame(screen)) {
    state.SkipWithError("no frame on the console");
    return;
  }
  std::vector<double> bytes, floor;
  for (auto _ : state) {
    for (int i = 0; i < kConsoleKeys; ++i) {
      const char key = KeyNumber(i);
      std::string echo;
      SendAll(door.Caller(), std::string_view(&key, 1));
      while (echo.find(key) == std::string::npos && ReadSome(door.Caller(), echo, 1000) > 0) {
      }
      // One key at a time: the frame throttle lets one update through.
      bytes.push_back(static_cast<double>(readConsole(40)));
      platform::ScreenGrid now;
      if (reader.TakeFrame(now)) {
        floor.push_back(4.0 * static_cast<double>(ChangedCells(screen, now)));
        screen = now;
      }
    }
  }
  state.counters["console_bytes_per_key_median"] = Median(bytes);
  state.counters["console_bytes_per_key_mean"] =
      std::accumulate(bytes.begin(), bytes.end(), 0.0) / static_cast<double>(bytes.size());
  state.counters["floor_changed_cell_bytes_median"] = Median(floor);
}

void BM_IdleChatCpu(benchmark::State& state) {
  DoorSession door;
  std::string error;
  if (!door.Start({}, kChatReady, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    std::optional<IdleFigures> figures = MeasureIdle(door.Pid(), std::chrono::seconds(4));
    if (!figures) {
      state.SkipWithError("the door ended before it was measured");
      return;
    }
    state.counters["cpu_percent"] = figures->cpuPercent;
    state.counters["bytes_sent_idle"] = static_cast<double>(door.DrainCaller());
  }
}

}  // namespace

BENCHMARK(BM_CallerKeyEcho)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleBytesPerKey)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleChatCpu)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
