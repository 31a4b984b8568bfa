// The sysop's Enter on a ringing page until the window chat is on the
// caller's screen, with a KALVOR.LIB of 1,000 and of 100,000 entries (read
// when the chat starts), and the door's peak memory after it, against its
// floor measured in the same run: the same door without a library.
//   answer_ms_100k: goal under 20 ms; memory_mb_1k: goal at most 3 MB
// Door binary: $KALVOR_BIN, else "kalvor" next to this program.
#include <benchmark/benchmark.h>

#include <random>

#include "door_session.h"

namespace {

using namespace bench;

constexpr int kRounds = 3;

// Entries as sysops write them: a short key, a text, now and then a marker,
// a comment line between.
std::string Library(int entries) {
  std::mt19937 random(static_cast<unsigned>(entries));
  std::string file;
  for (int i = 0; i < entries; ++i) {
    if (i % 50 == 0) file += "; section " + std::to_string(i / 50) + "\r\n";
    std::string key;
    for (int n = i; n > 0 || key.size() < 2; n /= 26) key.push_back(static_cast<char>('a' + n % 26));
    key.push_back(static_cast<char>('a' + random() % 26));
    file += key + " text number " + std::to_string(i) + " for the chat";
    if (i % 7 == 0) file += i % 2 ? " /SYSOP" : " /user";
    file += "\r\n";
  }
  return file;
}

struct Answer {
  double ms = 0;
  double peakMb = 0;
};

std::optional<Answer> AnswerOnce(const std::string& library, std::string& error) {
  SessionSetup setup;
  setup.page = true;
  setup.sysop = true;
  if (!library.empty()) setup.files = {{"KALVOR.LIB", library}};
  DoorSession door;
  if (!door.Start(setup, "Page reason : ", error)) return std::nullopt;
  SendAll(door.Caller(), "need some help\r");
  if (!ReadUntil(door.Caller(), door.Seen(), "Paging the system operator", std::chrono::seconds(5), door.Seen().size())) {
    error = "the page did not ring";
    return std::nullopt;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  door.DrainCaller(0);
  const std::size_t from = door.Seen().size();
  auto start = SteadyClock::now();
  door.SysopCommand("key 13");
  if (!ReadUntil(door.Caller(), door.Seen(), "Press Ctrl + R", std::chrono::seconds(10), from)) {
    error = "the chat did not start";
    return std::nullopt;
  }
  Answer answer;
  answer.ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  std::optional<long> peak = PeakKilobytes(door.Pid());
  answer.peakMb = peak ? static_cast<double>(*peak) / 1000 : 0;
  return answer;
}

void BM_LibraryAtTheAnswer(benchmark::State& state) {
  const struct {
    const char* name;
    int entries;
  } sizes[] = {{"floor", 0}, {"1k", 1000}, {"100k", 100000}};
  for (auto _ : state) {
    for (const auto& size : sizes) {
      const std::string library = Library(size.entries);
      std::vector<double> ms, mb;
      for (int round = 0; round < kRounds; ++round) {
        std::string error;
        std::optional<Answer> answer = AnswerOnce(library, error);
        if (!answer) {
          state.SkipWithError(error.c_str());
          return;
        }
        ms.push_back(answer->ms);
        mb.push_back(answer->peakMb);
      }
      state.counters[std::string("answer_ms_") + size.name] = Median(ms);
      state.counters[std::string("memory_mb_") + size.name] = Median(mb);
    }
  }
  state.counters["answer_100k_vs_floor"] = state.counters["answer_ms_100k"] / state.counters["answer_ms_floor"];
  state.counters["memory_1k_vs_floor"] = state.counters["memory_mb_1k"] / state.counters["memory_mb_floor"];
}

}  // namespace

BENCHMARK(BM_LibraryAtTheAnswer)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
