#pragma once
// Fakes of the host services, for the unit tests and the fuzz targets: time
// passed in, keys and caller's bytes queued, output and tones recorded.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

namespace console { struct DoorConsole; }

struct DoorExit {
  int code;
};

class FakeClock : public platform::Clock {
 public:
  // Milliseconds since midnight and the date.
  uint64_t ms = 12ull * 3600 * 1000;
  uint16_t year = 1997;
  uint8_t month = 1, day = 7, dayOfWeek = 2;
  unsigned advancePerRead = 0;  // ms added at every reading, for busy loops

  void Set(int hour, int minute, int second, int hundredths = 0) {
    ms = ((hour * 60ull + minute) * 60 + second) * 1000 + hundredths * 10ull;
  }
  void Advance(uint64_t milliseconds);
  uint32_t BiosTicks() override;
  platform::DosDateTime Now() override;
  void SleepMilliseconds(unsigned milliseconds) override { Advance(milliseconds); }
  uint64_t Milliseconds() override { return ms + 86400000ull * day; }
};

class FakeConsole : public platform::LocalConsole {
 public:
  std::deque<uint8_t> keys;
  platform::ShiftFlags shift;
  int shows = 0;
  ProgramTerminal programTerminal = ProgramTerminal::kOwn;
  int suspends = 0, resumes = 0;
  ProgramTerminal ProgramTerminalKind() const override { return programTerminal; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Type(std::string_view text) { for (char c : text) keys.push_back(static_cast<uint8_t>(c)); }
  void TypeExtended(uint8_t scan) { keys.push_back(0); keys.push_back(scan); }
  void Show(const core::TextScreen&) override { ++shows; }
  bool KeyAvailable() override { return !keys.empty(); }
  uint8_t ReadKey() override;
  platform::ShiftFlags Shift() override { return shift; }
  int PollFd() const override { return -1; }
};

class FakeLink : public platform::Link {
 public:
  std::string sent;          // every byte sent, flushed or not
  std::deque<uint8_t> incoming;
  bool carrier = true;
  bool dtrDropped = false;
  int opens = 0;
  void Type(std::string_view text) { for (char c : text) incoming.push_back(static_cast<uint8_t>(c)); }
  bool Open() override { ++opens; return true; }
  void Send(uint8_t b) override { sent.push_back(static_cast<char>(b)); }
  void Flush() override {}
  bool ByteWaiting() override { return !incoming.empty(); }
  uint8_t Receive() override;
  bool Carrier() override { return carrier; }
  void DropDtr() override { dtrDropped = true; }
  int PollFd() const override { return -1; }
  bool utf8 = false;
  bool SpeaksUtf8() const override { return utf8; }
};

class FakeSpeaker : public platform::Speaker {
 public:
  struct Event {
    uint64_t ms;
    unsigned hertz;  // 0 = off
  };
  explicit FakeSpeaker(FakeClock& clock) : clock_(clock) {}
  std::vector<Event> events;
  bool sounds = true;  // false: a speaker like none
  void Tone(unsigned hertz) override { events.push_back({clock_.ms, hertz}); }
  void Off() override { events.push_back({clock_.ms, 0}); }
  bool Sounds() const override { return sounds; }

 private:
  FakeClock& clock_;
};

class FakeIdle : public platform::Idle {
 public:
  explicit FakeIdle(FakeClock& clock) : clock_(clock) {}
  std::function<void()> onWait;   // runs at every wait: inject keys, drop carrier
  // Milliseconds until the next input the test will give (-1: none); the
  // wait ends then, as the real one wakes at once for input.
  std::function<int()> inputWithin;
  int waits = 0;
  void Wait(int maxMilliseconds) override;

 private:
  FakeClock& clock_;
};

// Programs that end at once with the next result of `results` (0 when none
// is left), after `onRun` (when set) has seen the run.
class FakeProcesses : public platform::Processes {
 public:
  std::map<std::string, std::string> variables;
  std::vector<platform::ProgramRun> runs;
  std::deque<uint16_t> results;
  std::function<void(const platform::ProgramRun&)> onRun;
  std::string refusal;  // when set, the next start fails for this reason
  std::optional<std::string> Variable(std::string_view name) const override;
  std::vector<std::string> Environment() const override;
  platform::StartResult Start(const platform::ProgramRun& run) override;
  void HangUpAll() override {
    if (onHangUpAll) onHangUpAll();
  }
  std::function<void()> onHangUpAll;
};

// The fakes as one set, for code that runs the door outside a test fixture.
struct FakeDevices {
  FakeClock clock;
  core::TextScreen screen{80, 25};
  FakeConsole keyboard;
  FakeLink link;
  FakeSpeaker speaker{clock};
  FakeIdle idle{clock};
  FakeProcesses processes;
  platform::Files files;
  platform::ProgramEnd end;
};

// The fakes as the door's Host; EndProgram throws DoorExit.
[[nodiscard]] platform::Host FakeHost(FakeClock& clock, core::TextScreen& screen, FakeConsole& keyboard, FakeLink& link,
                            FakeSpeaker& speaker, FakeIdle& idle, FakeProcesses& processes, const platform::Files& files,
                            platform::ProgramEnd& end);
[[nodiscard]] inline platform::Host FakeHost(FakeDevices& d) {
  return FakeHost(d.clock, d.screen, d.keyboard, d.link, d.speaker, d.idle, d.processes, d.files, d.end);
}
// The records at their start values with the built-in texts.
void StartFakeDoor();
