// 8 MiB of colour-coded text shown to the caller with the sysop's Alt-V, as
// the caller receives it on loopback TCP while the sysop's console client
// takes its frames, against its floor: `cat` of the same file into a
// loopback TCP socket, measured in the same run. One run per line kind: raw,
// telnet (code page 437) and telnet with a UTF-8 caller.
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

constexpr std::size_t kFileBytes = 8 << 20;
constexpr std::size_t kMiB = 1 << 20;
constexpr std::string_view kEnd = "END OF THE FILE";
constexpr int kRounds = 5;

struct LineKind {
  const char* name;
  const char* link;  // the --link suffix after the address
};
constexpr LineKind kLineKinds[] = {{"raw", "raw"}, {"telnet", "telnet,cp437"}, {"utf8", "telnet,utf8"}};

// Text lines with a colour code at the start of each, words of varying
// length, the end marker last.
std::string ColouredFile() {
  std::string file;
  file.reserve(kFileBytes + 100);
  for (int line = 0; file.size() + 90 + kEnd.size() < kFileBytes; ++line) {
    file += "\x1b[" + std::string(line % 2 ? "1;" : "0;") + "3" + std::to_string(line % 7 + 1) + "m";
    for (int i = 0; i < 72; ++i) file.push_back((line + i) % 9 == 0 ? ' ' : static_cast<char>('a' + (line * 7 + i) % 26));
    file += "\r\n";
  }
  file += kEnd;
  file += "\r\n";
  return file;
}

// Milliseconds cat takes to put the file into a TCP socket that we read.
std::optional<double> CatMilliseconds(const fs::path& file, std::size_t size) {
  auto pair = TcpPair();
  if (!pair) return std::nullopt;
  auto [reader, writer] = *pair;
  auto start = SteadyClock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(writer, 1);
    close(reader);
    close(writer);
    execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(writer);
  std::string chunk;
  std::size_t total = 0;
  while (total < size) {
    std::size_t n = ReadSome(reader, chunk, 2000);
    if (n == 0) break;
    total += n;
    chunk.clear();
  }
  close(reader);
  waitpid(pid, nullptr, 0);
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Reads the caller until the end marker came, taking the sysop's frames
// meanwhile as a console client does. Bytes the caller received, or 0.
std::size_t ReadUntilEnd(DoorSession& door) {
  std::string seen, frames;
  std::size_t total = 0;
  while (seen.find(kEnd) == std::string::npos) {
    // Only the tail is kept: the marker may be cut between two reads.
    if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
    pollfd both[] = {{door.Caller(), POLLIN, 0}, {door.Sysop(), POLLIN, 0}};
    if (poll(both, 2, 5000) <= 0) return 0;
    if (both[1].revents & POLLIN) {
      ReadSome(door.Sysop(), frames, 0);
      frames.clear();
    }
    if (both[0].revents & (POLLIN | POLLHUP)) {
      std::size_t n = ReadSome(door.Caller(), seen, 0);
      if (n == 0) return 0;
      total += n;
    }
  }
  return total;
}

// One Alt-V of the file, from the sysop's Enter on the file name to the end
// marker at the caller.
std::size_t ShowOnce(DoorSession& door, const std::function<void()>& onEnter) {
  door.SysopCommand("ext 47");
  door.SysopCommand("text BIG.TXT");
  door.DrainCaller();
  door.DrainSysop();
  onEnter();
  door.SysopCommand("key 13");
  return ReadUntilEnd(door);
}

void EndShow(DoorSession& door) {
  door.DrainCaller();
  door.DrainSysop();
  door.SysopCommand("key 13");  // the viewer's Enter
  door.DrainCaller();
  door.DrainSysop();
}

void BM_DisplayColoured(benchmark::State& state) {
  const LineKind& kind = kLineKinds[state.range(0)];
  state.SetLabel(kind.name);
  const std::string file = ColouredFile();
  SessionSetup setup;
  setup.page = true;
  setup.sysop = true;
  setup.link = kind.link;
  setup.files = {{"BIG.TXT", file}};
  DoorSession door;
  std::string error;
  if (!door.Start(setup, "Page reason : ", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> doorMs, catMs, cpuMs, ratios;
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
      const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
      doorMs.push_back(ms);
      auto cpuAfter = ReadSchedStat(door.Pid());
      if (cpuBefore && cpuAfter) cpuMs.push_back(static_cast<double>(cpuAfter->cpuNs - cpuBefore->cpuNs) / 1e6);
      EndShow(door);
      if (auto cat = CatMilliseconds(door.Node() / "BIG.TXT", file.size())) {
        catMs.push_back(*cat);
        ratios.push_back(*cat / ms);
      }
    }
  }
  std::size_t counted = 0;
  std::optional<uint64_t> writes = CountWriteCalls(door.Pid(), [&] { counted = ShowOnce(door, [] {}); });
  EndShow(door);
  state.counters["door_ms"] = Median(doorMs);
  state.counters["door_cpu_ms"] = Median(cpuMs);
  state.counters["cat_ms"] = Median(catMs);
  state.counters["throughput_vs_cat"] = Median(ratios);
  if (writes && counted > 0)
    state.counters["writes_per_mib"] = static_cast<double>(*writes) * kMiB / static_cast<double>(file.size());
}

}  // namespace

BENCHMARK(BM_DisplayColoured)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
