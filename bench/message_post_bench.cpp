// Posting one message into a JAM base must not read the whole base: a post
// into a base that already holds 100,000 messages takes about as long as one
// into an empty base.
//   BM_PostIntoFullBase: median_empty_us (the floor, a fresh base in the same
//   run), median_full_us, and full_to_empty (about 1).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "message/bases/message_areas.h"
#include "platform/byte_fields.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFullBase = 100000;
constexpr int kPosts = 200;

bool Post(const Files& files, const std::string& area, int i) {
  std::string why;
  auto message = OpenMessageArea(files, area, why);
  if (!message) return false;
  message->startMessage();
  message->setSender("Mary Jones");
  message->setRecipient("Sysop");
  message->setSubject("message " + std::to_string(i));
  message->setDate("12-24-26");
  message->setTime("10:00");
  message->appendLine("A caller's message to the sysop, one line of text.");
  message->appendLine("");
  message->appendLine("--- KALVOR bench");
  return message->storeMessage();
}

// A base of `count` messages, made from one posted message copied with its
// number and offsets changed, as a posting program would have left them.
bool MakeFullBase(const Files& files, const std::string& base, uint32_t count) {
  if (!Post(files, "JAM:" + base, 0)) return false;
  const std::string jhr = files.ReadFileBytes(base + ".jhr").bytes, jdt = files.ReadFileBytes(base + ".jdt").bytes;
  const std::string header = jhr.substr(1024);
  std::string headers = jhr.substr(0, 1024), text, index;
  headers.reserve(1024 + header.size() * count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string copy = header;
    Write32(copy, 48, i + 1);                                      // number
    Write32(copy, 60, static_cast<uint32_t>(i * jdt.size()));      // text offset
    headers += copy;
    text += jdt;
    std::string record(8, '\0');
    Write32(record, 0, 0x754FADB6);
    Write32(record, 4, static_cast<uint32_t>(1024 + i * header.size()));
    index += record;
  }
  Write32(headers, 8, count);
  Write32(headers, 12, count);
  return files.ReplaceFile(base + ".jhr", headers) == kDosOk && files.ReplaceFile(base + ".jdt", text) == kDosOk &&
         files.ReplaceFile(base + ".jdx", index) == kDosOk;
}

double Median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Microseconds of one post into the area; negative when it failed.
double PostMicros(const Files& files, const std::string& area, int i) {
  const auto start = Clock::now();
  if (!Post(files, area, i)) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_PostIntoFullBase(benchmark::State& state) {
  const Files files;
  char pattern[] = "/tmp/kalvor-post-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  if (!MakeFullBase(files, (dir / "full").string(), kFullBase)) {
    state.SkipWithError("the full base could not be made");
    return;
  }
  // Posts into the two bases take turns, so that what else the disk does
  // meanwhile falls on both alike.
  std::vector<double> empty, full;
  for (auto _ : state) {
    fs::remove_all(dir / "empty");
    fs::create_directory(dir / "empty");
    for (int i = 1; i <= kPosts; ++i) {
      empty.push_back(PostMicros(files, "JAM:" + (dir / "empty" / "sysop").string(), i));
      full.push_back(PostMicros(files, "JAM:" + (dir / "full").string(), i));
    }
  }
  fs::remove_all(dir);
  if (*std::min_element(empty.begin(), empty.end()) < 0 || *std::min_element(full.begin(), full.end()) < 0) {
    state.SkipWithError("a post failed");
    return;
  }
  state.counters["median_empty_us"] = Median(empty);
  state.counters["median_full_us"] = Median(full);
  state.counters["full_to_empty"] = Median(full) / Median(empty);
}
BENCHMARK(BM_PostIntoFullBase)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
