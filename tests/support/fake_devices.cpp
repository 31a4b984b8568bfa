/*
 * Runs the door against simulated devices: time moves when code sleeps, waits or reads a clock set
 * to advance, and input comes from queues that the test fills. FakeHost joins the devices into one
 * Host by pointer, so they must outlive it, and makes the program's end throw DoorExit.
 */
#include "support/fake_devices.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "records/records.h"
#include "session/language.h"

// Carries past midnight: 20 ms added at 86399990 leave ms at 10 on the next day, and weekday 6 is
// followed by 0. Milliseconds() counts the day too, so it keeps rising across midnight.
void FakeClock::Advance(uint64_t milliseconds) {
  ms += milliseconds;
  while (ms >= 86400000ull) {
    ms -= 86400000ull;
    ++day;
    dayOfWeek = static_cast<uint8_t>((dayOfWeek + 1) % 7);
  }
}

uint32_t FakeClock::BiosTicks() {
  Advance(advancePerRead);
  // Scales the time of day to ticks, multiplying first to keep precision: noon gives half of
  // kTicksPerDay.
  return static_cast<uint32_t>(ms * platform::kTicksPerDay / 86400000ull);
}

platform::DosDateTime FakeClock::Now() {
  Advance(advancePerRead);
  platform::DosDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.dayOfWeek = dayOfWeek;
  uint64_t s = ms / 1000;
  t.hour = static_cast<uint8_t>(s / 3600);
  t.minute = static_cast<uint8_t>(s / 60 % 60);
  t.second = static_cast<uint8_t>(s % 60);
  // An ms of 45296789 reads as 12:34:56 with 78 hundredths and millisecond 789.
  t.hundredths = static_cast<uint8_t>(ms % 1000 / 10);
  t.millisecond = static_cast<uint16_t>(ms % 1000);
  return t;
}

uint8_t FakeConsole::ReadKey() {
  // Nothing could add a key during this call, so an empty queue fails the test instead of hanging
  // it.
  if (keys.empty()) throw std::runtime_error("GetKey blocked on an empty keyboard");
  uint8_t k = keys.front();
  keys.pop_front();
  return k;
}

uint8_t FakeLink::Receive() {
  // An empty queue reads like a received zero byte; ByteWaiting() tells the two apart.
  if (incoming.empty()) return 0;
  uint8_t b = incoming.front();
  incoming.pop_front();
  return b;
}

void FakeIdle::Wait(int maxMilliseconds) {
  ++waits;
  const int wait = platform::NearerDeadline(maxMilliseconds, inputWithin ? inputWithin() : Idle::kNoDeadline);
  // A wait of zero or without a deadline still moves the clock by 1 ms, so loops that watch the
  // time make progress.
  clock_.Advance(wait > 0 ? static_cast<uint64_t>(wait) : 1);
  // Runs after the clock has moved, so a scripted action sees the time at which the wait ended.
  if (onWait) onWait();
  if (waits > 10'000'000) throw std::runtime_error("loop never ended");
}

namespace {

class FakeProgram : public platform::RunningProgram {
 public:
  explicit FakeProgram(uint16_t result) : result_(result) {}
  int LineFd() const override { return -1; }
  int ErrorFd() const override { return -1; }
  void CloseError() override {}
  int EndFd() const override { return -1; }
  // Holds a result from the start, so the first look already finds the program ended.
  std::optional<uint16_t> Ended() override { return result_; }
  void HangUp() override {}

 private:
  uint16_t result_;
};

}  // namespace

std::optional<std::string> FakeProcesses::Variable(std::string_view name) const {
  auto it = variables.find(std::string(name));
  if (it == variables.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeProcesses::Environment() const {
  std::vector<std::string> all;
  for (const auto& [name, value] : variables) all.push_back(name + "=" + value);
  return all;
}

platform::StartResult FakeProcesses::Start(const platform::ProgramRun& run) {
  // The exchange clears the refusal, so one start fails; it is not recorded in runs and uses up no
  // result.
  if (!refusal.empty()) return {nullptr, platform::kResultNotStarted + 5, std::exchange(refusal, "")};
  runs.push_back(run);
  // Called before a result is taken, so the hook can still queue the one for this run.
  if (onRun) onRun(run);
  uint16_t result = 0;
  if (!results.empty()) {
    result = results.front();
    results.pop_front();
  }
  return {std::make_unique<FakeProgram>(result), 0, ""};
}

namespace {
// Unwinds to the test with the exit code, where a real exit would end the whole test process.
[[noreturn]] void ThrowExit(int code) { throw DoorExit{code}; }
}  // namespace

platform::Host FakeHost(FakeClock& clock, core::TextScreen& screen, FakeConsole& keyboard, FakeLink& link, FakeSpeaker& speaker,
              FakeIdle& idle, FakeProcesses& processes, const platform::Files& files, platform::ProgramEnd& end) {
  platform::Host host;
  host.clock = &clock;
  host.screen = &screen;
  host.console = &keyboard;
  host.link = &link;
  host.speaker = &speaker;
  host.idle = &idle;
  host.processes = &processes;
  host.files = &files;
  end.SetTerminate(&ThrowExit);
  host.end = &end;
  return host;
}

void StartFakeDoor() {
  records::ResetRecords();
  session::LoadBuiltInTextsIntoLanguageTable();
}
