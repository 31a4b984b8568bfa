// libFuzzer target: any bytes through the local renderer keep the cursor
// inside the text window. Build and run, from any directory:
//
//   CXX=clang++ cmake -S . -B build-fuzz -DKALVOR_FUZZ=ON
//   cmake --build build-fuzz --target local_render_fuzz
//   build-fuzz/local_render_fuzz -max_total_time=60
//
// Without a corpus directory on the command line it starts from the render
// cases of tests/fixtures/render, written as seeds into build-fuzz/corpus/.
// The first four bytes choose the window; the rest is split into two texts,
// so sequences are cut between calls as they are between display blocks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/output/local_render.h"
#include "support/recording_render_sink.h"
#include "support/render_cases.h"

namespace {
constexpr int kColumns = 80, kRows = 25;

// A case as a fuzzer input: its window, then its texts one after the other.
std::string SeedOf(const RenderCase& c) {
  std::string seed;
  for (int edge : c.window) seed += static_cast<char>(edge - 1);
  for (const RenderStep& step : c.steps)
    if (step.kind == RenderStep::kInput) seed += step.text;
  return seed;
}

std::string WriteSeeds() {
  const std::filesystem::path corpus = KALVOR_FUZZ_CORPUS;
  std::filesystem::create_directories(corpus);
  int number = 0;
  for (const RenderCase& c : ReadRenderCases(std::string(KALVOR_FIXTURES) + "/render")) {
    std::ofstream out(corpus / ("case-" + std::to_string(++number)), std::ios::binary);
    out << SeedOf(c);
  }
  return corpus.string();
}

bool HasInputArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') return true;
  return false;
}

void CheckCursor(const core::TextScreen& s) {
  if (s.CursorX() < 1 || s.CursorX() > s.WindowWidth() || s.CursorY() < 1 || s.CursorY() > s.WindowHeight()) {
    std::fprintf(stderr, "cursor %d,%d outside the window %dx%d\n", s.CursorX(), s.CursorY(), s.WindowWidth(),
                 s.WindowHeight());
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (HasInputArgument(*argc, *argv)) return 0;
  static std::string corpus = WriteSeeds();
  static std::vector<char*> arguments(*argv, *argv + *argc);
  arguments.push_back(corpus.data());
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size() - 1);
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  core::TextScreen screen(kColumns, kRows);
  screen.SetWindow(1 + data[0] % kColumns, 1 + data[1] % kRows, 1 + data[2] % kColumns, 1 + data[3] % kRows);
  RecordingRenderSink sink(screen);
  console::LocalRenderer renderer;
  std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  renderer.Render(text.substr(0, text.size() / 2), sink);
  CheckCursor(screen);
  renderer.Render(text.substr(text.size() / 2), sink);
  CheckCursor(screen);
  return 0;
}
