// How the door starts and what memory it takes, each against its floor in
// the same run:
//   BM_ExecToFirstByte: exec of the door until the caller's first byte,
//     against /bin/echo writing into the same kind of socket (goal: at most
//     1.2 times).
//   BM_PeakMemory: the door's peak resident memory after a 1 MiB display and
//     a chat, against a sleeping /bin/sleep's (goal: at most 3 MB).
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include "door_session.h"

namespace {

using namespace bench;

constexpr int kStarts = 30;
constexpr std::string_view kDorinfo =
    "MY BBS\r\nJANE\r\nDOE\r\nCOM1\r\n38400 BAUD,N,8,1\r\n1\r\nJOHN\r\nSMITH\r\nSPRINGFIELD\r\n1\r\n100\r\n60\r\n";

// Microseconds from fork to the first byte the program writes to fd 3 (the
// door's line) or fd 1, both one end of a socket pair.
std::optional<double> FirstByteMicroseconds(const fs::path& directory, const std::vector<std::string>& argv) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return std::nullopt;
  auto start = SteadyClock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pair[1], 3);
    dup2(pair[1], 1);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 2);
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pair[1]);
  std::string first;
  std::size_t got = ReadSome(pair[0], first, 5000);
  double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
  close(pair[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (got == 0) return std::nullopt;
  return us;
}

void BM_ExecToFirstByte(benchmark::State& state) {
  std::string binary = DoorBinary();
  if (!fs::exists(binary)) {
    state.SkipWithError(("no door binary at " + binary).c_str());
    return;
  }
  fs::path node = MakeDoorNode("kalvor-bench-start", binary);
  std::ofstream(node / "DORINFO1.DEF", std::ios::binary) << kDorinfo;
  const std::vector<std::string> door = {"./kalvor", "--link=fd:3,raw", "--console=none", "--speaker=none"};
  const std::vector<std::string> echo = {"/bin/echo", "x"};
  std::vector<double> doorUs, echoUs;
  for (auto _ : state) {
    // Taken in turns, so both see the machine as it is.
    for (int i = 0; i < kStarts; ++i) {
      if (auto us = FirstByteMicroseconds(node, door)) doorUs.push_back(*us);
      if (auto us = FirstByteMicroseconds(node, echo)) echoUs.push_back(*us);
    }
  }
  std::error_code ec;
  fs::remove_all(node, ec);
  if (doorUs.empty() || echoUs.empty()) {
    state.SkipWithError("no first byte");
    return;
  }
  state.counters["door_us"] = Median(doorUs);
  state.counters["echo_us"] = Median(echoUs);
  state.counters["door_vs_echo"] = Median(doorUs) / Median(echoUs);
}

void BM_PeakMemory(benchmark::State& state) {
  std::string file;
  for (int line = 0; file.size() < (1 << 20); ++line) file += std::string(78, static_cast<char>('a' + line % 26)) + "\r\n";
  file += "END OF THE MEGABYTE\r\n";
  SessionSetup setup;
  setup.page = true;
  setup.sysop = true;
  setup.files = {{"BIG.TXT", file}};
  for (auto _ : state) {
    DoorSession door;
    std::string error;
    if (!door.Start(setup, "Page reason : ", error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    door.SysopCommand("ext 47");
    door.SysopCommand("text BIG.TXT");
    door.SysopCommand("key 13");
    std::string& seen = door.Seen();
    if (!ReadUntil(door.Caller(), seen, "END OF THE MEGABYTE", std::chrono::seconds(10), seen.size())) {
      state.SkipWithError("the display did not arrive");
      return;
    }
    door.SysopCommand("key 13");
    SendAll(door.Caller(), "some help please\r");
    if (!ReadUntil(door.Caller(), seen, "Paging", std::chrono::seconds(10), seen.size())) {
      state.SkipWithError("the page did not ring");
      return;
    }
    door.SysopCommand("key 13");
    if (!ReadUntil(door.Caller(), seen, "Press Ctrl + R", std::chrono::seconds(10), seen.size())) {
      state.SkipWithError("the chat did not start");
      return;
    }
    SendAll(door.Caller(), "hello sysop, a line of chat to show that both sides type\r");
    door.SysopCommand("text hello caller, and a line back");
    door.DrainCaller(100);
    const std::optional<long> doorKb = PeakKilobytes(door.Pid());
    door.SysopCommand("key 27");
    // The floor: a small C program, asleep.
    pid_t floor = StartSleeper();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::optional<long> sleepKb = PeakKilobytes(floor);
    StopProcess(floor);
    if (!doorKb || !sleepKb) {
      state.SkipWithError("no peak memory");
      return;
    }
    state.counters["door_peak_kb"] = static_cast<double>(*doorKb);
    state.counters["sleep_peak_kb"] = static_cast<double>(*sleepKb);
    state.counters["door_vs_sleep"] = static_cast<double>(*doorKb) / static_cast<double>(*sleepKb);
  }
}
}  // namespace

BENCHMARK(BM_ExecToFirstByte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
