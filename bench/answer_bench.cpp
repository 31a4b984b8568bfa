// The sysop presses Enter while a page rings a tune of 3-second tones: the
// time until the chat is on the caller's screen (goal: under 20 ms every
// time), against its floor measured in the same run: the same key line
// passed by a process that only relays it from one socket to another.
// Several doors ring at once, each answered at a different moment of its
// tone. Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "door_session.h"

namespace {

using namespace bench;

constexpr int kDoors = 6;
constexpr int kRelayRounds = 50;

// Microseconds a key line takes through a process that reads it from one
// socket and writes it to another.
std::vector<double> RelayMicroseconds() {
  int in[2], out[2];
  std::vector<double> times;
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0) return times;
  pid_t relay = fork();
  if (relay == 0) {
    char buffer[256];
    for (ssize_t n; (n = read(in[1], buffer, sizeof buffer)) > 0;)
      if (write(out[1], buffer, static_cast<std::size_t>(n)) != n) break;
    _exit(0);
  }
  for (int i = 0; i < kRelayRounds; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the relay is asleep, as the door is
    std::string got;
    auto start = SteadyClock::now();
    if (!SendAll(in[0], "key 13\n") || !ReadUntil(out[0], got, "\n", std::chrono::seconds(1))) break;
    times.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
  }
  close(in[0]);
  close(out[0]);
  StopProcess(relay);
  return times;
}

void BM_EnterDuringATone(benchmark::State& state) {
  SessionSetup setup;
  setup.page = true;
  setup.sysop = true;
  setup.files = {{"kalvor.SNG", "TONE 440 300\r\nTONE 660 300\r\n"}};
  std::vector<std::unique_ptr<DoorSession>> doors;
  std::vector<std::string> errors(kDoors);
  std::vector<std::thread> starting;
  for (int i = 0; i < kDoors; ++i) doors.push_back(std::make_unique<DoorSession>());
  for (int i = 0; i < kDoors; ++i)
    starting.emplace_back([&, i] { (void)doors[i]->Start(setup, "Page reason : ", errors[i]); });
  for (std::thread& t : starting) t.join();
  for (const std::string& error : errors)
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  std::mt19937 random(12);
  std::vector<double> answerMs;
  for (auto _ : state) {
    for (auto& door : doors) {
      SendAll(door->Caller(), "need some help\r");
      if (!ReadUntil(door->Caller(), door->Seen(), "Paging the system operator", std::chrono::seconds(5),
                     door->Seen().size())) {
        state.SkipWithError("the page did not ring");
        return;
      }
      // Somewhere inside a tone.
      std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 2600));
      door->DrainCaller(0);
      const std::size_t from = door->Seen().size();
      auto start = SteadyClock::now();
      door->SysopCommand("key 13");
      if (!ReadUntil(door->Caller(), door->Seen(), "Press Ctrl + R", std::chrono::seconds(10), from)) {
        state.SkipWithError("the chat did not start");
        return;
      }
      answerMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    }
  }
  const std::vector<double> floor = RelayMicroseconds();
  state.counters["answer_median_ms"] = Median(answerMs);
  state.counters["answer_max_ms"] = Highest(answerMs);
  state.counters["floor_median_ms"] = Median(floor) / 1000;
  state.counters["floor_max_ms"] = Highest(floor) / 1000;
}

}  // namespace

BENCHMARK(BM_EnterDuringATone)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
