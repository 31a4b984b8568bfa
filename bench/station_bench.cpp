// The sysop's station (kvstation on a pseudo-terminal of 80x25), each
// figure beside its floor from the same run:
//   ring: from the door's ring (its state line "phase=ringing" reaching a
//     watcher of the bench) to the station's ring (the terminal bell on its
//     terminal), over pages on five doors in turn; floor: the door's own way
//     from the caller's Enter to that state line. Goal: at most 50 ms.
//   idle: the station watching 64 idle nodes (listening sockets of the
//     bench that each sent their state once), CPU and wake-ups over 12 s;
//     floor: a process that only sleeps. Goal: under 0.05% of a core, at
//     most 20 wake-ups a second.
//   door: a door at rest (the page-reason prompt), its CPU over 4 s without
//     a station and then with one watching it. Goal: no measurable
//     difference (both under 0.01% of a core).
// Door binary: $KALVOR_BIN, else "kalvor" next to this program; kvstation
// beside it.
#include <benchmark/benchmark.h>
#include <pty.h>

#include "door_session.h"

namespace {

using namespace bench;

constexpr auto kMeasure = std::chrono::seconds(4);
// The station at rest looks for sockets every 10 seconds: one look at least.
constexpr auto kStationMeasure = std::chrono::seconds(12);
constexpr int kIdleNodes = 64;
constexpr int kRingDoors = 5;

fs::path MakeStationDirectory() {
  std::string pattern = "/tmp/kalvor-station-bench-XXXXXX";
  return mkdtemp(pattern.data());
}

// kvstation on a pseudo-terminal of 80x25 over the directory; the
// terminal's master end in ptyFd.
pid_t StartStation(const fs::path& directory, int& ptyFd) {
  const std::string station = (fs::path(DoorBinary()).parent_path() / "kvstation").string();
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  pid_t pid = forkpty(&ptyFd, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(station.c_str(), "kvstation", "--speaker=bell", directory.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Reads the station's terminal until it drew its list, then gives it a
// moment to connect to the doors (its first look for sockets is at once).
// What it draws later are changes: a title's new count is only its digits.
bool StationStarted(int ptyFd, std::string& seen) {
  if (!ReadUntil(ptyFd, seen, "Kalvor station", std::chrono::seconds(10))) return false;
  auto until = SteadyClock::now() + std::chrono::seconds(1);
  while (SteadyClock::now() < until) ReadSome(ptyFd, seen, 100);
  return true;
}

// Listening sockets that answer each connection with one state line and then
// stay silent, as doors at rest do.
class QuietNodes {
 public:
  QuietNodes(const fs::path& directory, int count) {
    for (int n = 1; n <= count; ++n) {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      (directory / ("node" + std::to_string(n) + ".sock")).string().copy(address.sun_path, sizeof address.sun_path - 1);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0)
        listening_.push_back(fd);
      else
        close(fd);
    }
  }
  ~QuietNodes() {
    for (int fd : listening_) close(fd);
    for (int fd : accepted_) close(fd);
  }
  // Takes the station's connections and sends each node's state.
  bool Serve(SteadyClock::duration timeout) {
    auto until = SteadyClock::now() + timeout;
    while (accepted_.size() < listening_.size() && SteadyClock::now() < until) {
      std::vector<pollfd> fds;
      for (int fd : listening_) fds.push_back({fd, POLLIN, 0});
      poll(fds.data(), fds.size(), 100);
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        int client = accept(fds[i].fd, nullptr, nullptr);
        if (client < 0) continue;
        accepted_.push_back(client);
        SendAll(client, "state phase=chat\tnode=" + std::to_string(i + 1) +
                            "\tcaller=John Smith\tlocation=Springfield\tspeed=38400\treason=\tseconds=\tminutes=55"
                            "\tbbs=MY BBS\tavailable=1\n");
      }
    }
    return accepted_.size() == listening_.size();
  }

 private:
  std::vector<int> listening_, accepted_;
};

void BM_StationIdle(benchmark::State& state) {
  const fs::path directory = MakeStationDirectory();
  QuietNodes nodes(directory, kIdleNodes);
  int pty = -1;
  pid_t station = StartStation(directory, pty);
  std::string seen;
  if (!StationStarted(pty, seen) || !nodes.Serve(std::chrono::seconds(10)) || !StationStarted(pty, seen)) {
    state.SkipWithError("the station did not show the 64 nodes");
  } else {
    pid_t sleeper = StartSleeper();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto _ : state) {
      std::optional<IdleAndFloor> figures = MeasureIdleBesideSleeper(station, sleeper, kStationMeasure);
      if (!figures) {
        state.SkipWithError("the station ended before it was measured");
        break;
      }
      PutIdleCounters(state.counters, "station", *figures);
    }
    StopProcess(sleeper);
  }
  StopProcess(station);
  close(pty);
  fs::remove_all(directory);
}

// Milliseconds from one moment to another.
double Ms(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_Ring(benchmark::State& state) {
  const fs::path directory = MakeStationDirectory();
  std::vector<std::unique_ptr<DoorSession>> doors;
  std::string error;
  for (int n = 1; n <= kRingDoors && error.empty(); ++n) {
    SessionSetup setup;
    setup.page = true;
    setup.sysop = true;  // the bench's watcher
    setup.stationDirectory = directory.string();
    setup.node = n;
    doors.push_back(std::make_unique<DoorSession>());
    if (!doors.back()->Start(setup, "Page reason : ", error)) break;
    doors.back()->SysopCommand("watch");
  }
  int pty = -1;
  pid_t station = -1;
  std::string seen;
  if (error.empty()) {
    station = StartStation(directory, pty);
    if (!StationStarted(pty, seen)) error = "the station did not start";
  }
  std::vector<double> stationMs, floorMs;
  for (auto _ : state) {
    for (auto& door : doors) {
      if (!error.empty()) break;
      door->DrainSysop(10);
      seen.clear();
      ReadSome(pty, seen, 50);  // what the station drew before
      seen.clear();
      const auto sent = SteadyClock::now();
      SendAll(door->Caller(), "need some help\r");
      std::string watched;
      if (!ReadUntil(door->Sysop(), watched, "phase=ringing", std::chrono::seconds(5))) {
        error = "the door did not ring";
        break;
      }
      const auto rang = SteadyClock::now();
      if (!ReadUntil(pty, seen, "\a", std::chrono::seconds(5))) {
        error = "the station did not ring";
        break;
      }
      const auto heard = SteadyClock::now();
      stationMs.push_back(Ms(rang, heard));
      floorMs.push_back(Ms(sent, rang));
      SendAll(door->Sysop(), "key 27\n");  // a watcher's key is nothing: the page rings on
    }
  }
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["station_ring_median_ms"] = Median(stationMs);
  state.counters["station_ring_max_ms"] = Highest(stationMs);
  state.counters["floor_door_ring_median_ms"] = Median(floorMs);
  state.counters["ratio_median"] = Median(floorMs) > 0 ? Median(stationMs) / Median(floorMs) : 0;
  if (station > 0) StopProcess(station);
  if (pty >= 0) close(pty);
  doors.clear();
  fs::remove_all(directory);
}

void BM_DoorWatched(benchmark::State& state) {
  const fs::path directory = MakeStationDirectory();
  SessionSetup setup;
  setup.page = true;
  setup.stationDirectory = directory.string();
  DoorSession door;
  std::string error;
  if (!door.Start(setup, "Page reason : ", error)) {
    state.SkipWithError(error.c_str());
    fs::remove_all(directory);
    return;
  }
  int pty = -1;
  pid_t station = -1;
  for (auto _ : state) {
    std::optional<IdleFigures> alone = MeasureIdle(door.Pid(), kMeasure);
    station = StartStation(directory, pty);
    std::string seen;
    if (!StationStarted(pty, seen)) {
      state.SkipWithError("the station did not start");
      break;
    }
    std::optional<IdleFigures> watched = MeasureIdle(door.Pid(), kMeasure);
    if (!alone || !watched) {
      state.SkipWithError("the door ended before it was measured");
      break;
    }
    state.counters["door_cpu_percent_watched"] = watched->cpuPercent;
    state.counters["door_wakeups_per_s_watched"] = watched->wakeupsPerSecond;
    state.counters["floor_door_cpu_percent_alone"] = alone->cpuPercent;
    state.counters["floor_door_wakeups_per_s_alone"] = alone->wakeupsPerSecond;
  }
  if (station > 0) StopProcess(station);
  if (pty >= 0) close(pty);
  door.Stop();
  fs::remove_all(directory);
}

}  // namespace

BENCHMARK(BM_Ring)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StationIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DoorWatched)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
