// libFuzzer target: any bytes through LocalRender keep the cursor inside the
// text window. Not part of the normal build; build the door's code with
// coverage and link this file against it with clang:
//
//   CXX=clang++ cmake -S . -B build-fuzz \
//     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
//   cmake --build build-fuzz --target kalvor_core
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/local_render_fuzz.cpp build-fuzz/libkalvor_core.a -lutil -ldl \
//     -o build-fuzz/local_render_fuzz
//   build-fuzz/local_render_fuzz -max_total_time=60
//
// The first four bytes choose the window; the rest is split into two texts,
// so sequences are cut between calls as they are between display blocks.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/door_console.h"
#include "console/local_render.h"
#include "platform/host.h"

namespace {
class StillClock : public Clock {
 public:
  uint32_t BiosTicks() override { return static_cast<uint32_t>(ms_ * kTicksPerDay / 86400000ull % kTicksPerDay); }
  DosDateTime Now() override { return {}; }
  void SleepMilliseconds(unsigned ms) override { ms_ += ms; }

 private:
  uint64_t ms_ = 0;
};

// Enter is always waiting, so Ctrl-A never blocks.
class EnterKeyboard : public LocalConsole {
 public:
  void Show(const TextScreen&) override {}
  bool KeyAvailable() override { return true; }
  uint8_t ReadKey() override { return '\r'; }
  ShiftFlags Shift() override { return {}; }
  int PollFd() const override { return -1; }
};

class Silence : public Speaker {
 public:
  void Tone(unsigned) override {}
  void Off() override {}
};

class NoWait : public Idle {
 public:
  void Wait(int) override {}
};

StillClock theClock;
TextScreen theScreen{80, 25};
EnterKeyboard theKeyboard;
Silence theSpeaker;
NoWait theIdle;

void CheckCursor() {
  const TextScreen& s = theScreen;
  if (s.CursorX() < 1 || s.CursorX() > s.WindowWidth() || s.CursorY() < 1 || s.CursorY() > s.WindowHeight())
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    Host host;
    host.clock = &theClock;
    host.screen = &theScreen;
    host.console = &theKeyboard;
    host.speaker = &theSpeaker;
    host.idle = &theIdle;
    SetHost(host);
    return true;
  }();
  (void)started;
  if (size < 4) return 0;
  theScreen.Resize(80, 25);
  theScreen.SetWindow(1 + data[0] % 80, 1 + data[1] % 25, 1 + data[2] % 80, 1 + data[3] % 25);
  ResetLocalRender();
  std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  console.remoteOnly = true;
  LocalRender(text.substr(0, text.size() / 2));
  CheckCursor();
  LocalRender(text.substr(text.size() / 2));
  CheckCursor();
  return 0;
}
