// Posting one message must not read the whole area: a post into an area
// that already holds 100,000 messages takes about as long as one into an
// area of one message, for each form (JAM, *.MSG, Maildir).
//   BM_PostIntoFullArea/<form>: median_one_us (the floor, an area of one
//   message in the same run), median_full_us, and full_to_one (goal: at
//   most 1.5).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "message/bases/message_areas.h"
#include "core/byte_fields.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFullArea = 100000;
constexpr int kPosts = 200;

bool Post(const platform::Files& files, const std::string& area, int i) {
  auto opened = message::bases::OpenMessageArea(files, area);
  if (!opened) return false;
  const std::unique_ptr<message::bases::DraftMessage> message = std::move(opened).value();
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

// A JAM base of `count` messages, made from one posted message copied with
// its number and offsets changed, as a posting program would have left them.
bool MakeJamBase(const platform::Files& files, const std::string& base, uint32_t count) {
  if (!Post(files, "JAM:" + base, 0)) return false;
  const std::string jhr = files.ReadFileBytes(base + ".jhr").value_or(""), jdt = files.ReadFileBytes(base + ".jdt").value_or("");
  const std::string header = jhr.substr(1024);
  std::string headers = jhr.substr(0, 1024), text, index;
  headers.reserve(1024 + header.size() * count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string copy = header;
    core::Write32(copy, 48, i + 1);                                      // number
    core::Write32(copy, 60, static_cast<uint32_t>(i * jdt.size()));      // text offset
    headers += copy;
    text += jdt;
    std::string record(8, '\0');
    core::Write32(record, 0, 0x754FADB6);
    core::Write32(record, 4, static_cast<uint32_t>(1024 + i * header.size()));
    index += record;
  }
  core::Write32(headers, 8, count);
  core::Write32(headers, 12, count);
  return files.ReplaceFile(base + ".jhr", headers) && files.ReplaceFile(base + ".jdt", text) &&
         files.ReplaceFile(base + ".jdx", index);
}

// A directory of `count` message files copied from one posted message:
// N.msg for *.MSG, one mail per message in new/ for a Maildir (written
// without a sync each: what a tosser leaves over the years).
bool MakeFileArea(const platform::Files& files, const std::string& form, const std::string& directory, uint32_t count) {
  fs::create_directories(directory);
  if (!Post(files, form + directory, 0)) return false;
  const bool maildir = form == "MAILDIR:";
  const fs::path folder = maildir ? fs::path(directory) / "new" : fs::path(directory);
  const fs::path first = fs::directory_iterator(folder)->path();
  const std::string bytes = files.ReadFileBytes(first.string()).value_or("");
  for (uint32_t i = 2; i <= count; ++i) {
    const std::string name = maildir ? "1766570400.M" + std::to_string(i) + "P1Q1.bench" : std::to_string(i) + ".msg";
    std::ofstream out(folder / name, std::ios::binary);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  return true;
}

double Median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Microseconds of one post into the area; negative when it failed.
double PostMicros(const platform::Files& files, const std::string& area, int i) {
  const auto start = Clock::now();
  if (!Post(files, area, i)) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Form {
  const char* name;
  const char* prefix;
};
constexpr Form kForms[] = {{"jam", "JAM:"}, {"msg", "MSG:"}, {"maildir", "MAILDIR:"}};

void BM_PostIntoFullArea(benchmark::State& state) {
  const Form& form = kForms[state.range(0)];
  state.SetLabel(form.name);
  const platform::Files files;
  char pattern[] = "/tmp/kalvor-post-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const bool jam = std::string(form.prefix) == "JAM:";
  const std::string full = (dir / "full").string(), one = (dir / "one").string();
  const bool made = jam ? MakeJamBase(files, full, kFullArea) && MakeJamBase(files, one, 1)
                        : MakeFileArea(files, form.prefix, full, kFullArea) && MakeFileArea(files, form.prefix, one, 1);
  if (!made) {
    fs::remove_all(dir);
    state.SkipWithError("the areas could not be made");
    return;
  }
  // Posts into the two areas take turns, so that what else the disk does
  // meanwhile falls on both alike.
  std::vector<double> small, large;
  for (auto _ : state) {
    for (int i = 1; i <= kPosts; ++i) {
      small.push_back(PostMicros(files, form.prefix + one, i));
      large.push_back(PostMicros(files, form.prefix + full, i));
    }
  }
  fs::remove_all(dir);
  if (*std::min_element(small.begin(), small.end()) < 0 || *std::min_element(large.begin(), large.end()) < 0) {
    state.SkipWithError("a post failed");
    return;
  }
  state.counters["median_one_us"] = Median(small);
  state.counters["median_full_us"] = Median(large);
  state.counters["full_to_one"] = Median(large) / Median(small);
}
BENCHMARK(BM_PostIntoFullArea)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
