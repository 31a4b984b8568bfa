// The door while nobody types, with the caller on loopback TCP and the sysop
// on the console socket, against its floor measured over the same seconds:
// a process that only sleeps. CPU and wake-ups come from
// /proc/<pid>/schedstat (nanoseconds on the CPU, times put on a CPU).
//   at the page-reason prompt, in the window chat, in the line chat: goal
//     under 0.05% of a core and at most 20 wake-ups a second
//   while a page rings (the beep pattern, the busiest ringing): goal under
//     0.1% of a core
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include "door_session.h"

namespace {

using namespace bench;

constexpr auto kMeasure = std::chrono::seconds(4);

enum Place { kReasonPrompt, kWindowChat, kLineChat, kRinging };

void BM_Idle(benchmark::State& state) {
  const Place place = static_cast<Place>(state.range(0));
  SessionSetup setup;
  setup.sysop = true;
  setup.page = place == kReasonPrompt || place == kRinging;
  setup.lineChat = place == kLineChat;
  const char* ready = setup.page ? "Page reason : " : place == kLineChat ? "Hi John!" : "Press Ctrl + R";
  DoorSession door;
  std::string error;
  if (!door.Start(setup, ready, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (place == kRinging) {
    SendAll(door.Caller(), "need some help\r");
    if (!ReadUntil(door.Caller(), door.Seen(), "Paging the system operator", std::chrono::seconds(5),
                   door.Seen().size())) {
      state.SkipWithError("the page did not ring");
      return;
    }
  }
  pid_t sleeper = StartSleeper();  // settles meanwhile
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (auto _ : state) {
    std::optional<IdleAndFloor> figures = MeasureIdleBesideSleeper(door.Pid(), sleeper, kMeasure);
    if (!figures) {
      state.SkipWithError("the door ended before it was measured");
      break;
    }
    PutIdleCounters(state.counters, "door", *figures);
  }
  StopProcess(sleeper);
}

}  // namespace

BENCHMARK(BM_Idle)
    ->ArgName("place")
    ->Arg(kReasonPrompt)
    ->Arg(kWindowChat)
    ->Arg(kLineChat)
    ->Arg(kRinging)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
