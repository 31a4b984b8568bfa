#include <string>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "core/formatters.h"
#include "machine/multitasker.h"
#include "paging/page_state.h"
#include "paging/tune_player.h"
#include "platform/host.h"

namespace paging {

namespace {
constexpr unsigned kSilentUpTo = 18;   // hertz; the PC timer's divisor would not fit

uint32_t MillisecondsNow(platform::Clock& clock) { return MillisecondsOfDay(clock.Now()); }


// TONE f d: f is the text before the first blank (none without a blank), d
// the text after it (all of it without a blank). The PC timer got the
// divisor 1193181 div f; the speaker back ends take hertz (the vt one makes
// that same divisor from it), so f is passed as it is.
// True when the tone takes time.
bool PlayTone(console::DoorConsole& door, std::string_view rest, PageState& page) {
  const std::size_t blank = rest.find(' ');
  const uint16_t hertz = blank == std::string_view::npos ? 0 : core::ParseWord(rest.substr(0, blank));
  const uint16_t hundredths = core::ParseWord(blank == std::string_view::npos ? rest : rest.substr(blank + 1));
  if (ToneAllowed(door, page) && hertz > kSilentUpTo) SpeakerTone(door.host, hertz);
  WaitHundredths(door, hundredths, page);
  SpeakerTone(door.host, 0);
  return hundredths > 0;
}

// The first four characters name the command; the fifth separates it.
// True when the line took time.
bool CarryOut(console::DoorConsole& door, const std::string& line, PageState& page) {
  const std::string command = core::UpperText(std::string_view(line).substr(0, 4));
  const std::string_view rest = line.size() > 5 ? std::string_view(line).substr(5) : std::string_view();
  if (command == "TONE") return PlayTone(door, rest, page);
  if (command != "WAIT") return false;
  const uint16_t hundredths = core::ParseWord(rest);
  WaitHundredths(door, hundredths, page);
  return hundredths > 0;
}
}  // namespace

// Measured to the millisecond, finer than the DOS clock. It sleeps in the
// door's one wait until the end of the step or the countdown's next step,
// whichever is first, and wakes at once for input.
void WaitHundredths(console::DoorConsole& door, uint16_t hundredths, PageState& page) {
  const uint32_t wanted = hundredths * 10u;
  const uint32_t start = MillisecondsNow(*door.host.clock);
  uint32_t passed = 0;
  do {
    if (passed < wanted) ReleaseTimeSlice(door.host, platform::NearerDeadline(static_cast<int>(wanted - passed), MillisecondsToPageEvent(door, page)));
    ReadPageTime(door, page);
    UpdateCountdown(door, page);
    passed = (MillisecondsNow(*door.host.clock) + platform::kMillisecondsPerDay - start) % platform::kMillisecondsPerDay;
  } while (passed < wanted && !KeyWaiting(door));
}

bool PlayTuneLines(console::DoorConsole& door, Tune& tune, PageState& page) {
  bool keyWaiting = false;
  do {
    ReadPageTime(door, page);
    UpdateCountdown(door, page);
    if (CarryOut(door, tune.line, page)) tune.roundTookTime = true;
    if (!tune.file.ReadLine(tune.line)) tune.line.clear();
    keyWaiting = KeyWaiting(door);
  } while (!keyWaiting && !tune.file.AtEnd() && !PageTimeUp(page));
  return keyWaiting;
}

// A tune of nothing but comments (or of waits of no time) would otherwise
// make the page spin: two rounds in a row that took no time wait for the
// countdown's next step (input ends it at once). A real tune never waits
// here, so its timing is kept.
void RestartTuneAtEnd(console::DoorConsole& door, Tune& tune, PageState& page) {
  if (!tune.file.AtEnd()) return;
  (void)tune.file.Seek(0);
  if (!tune.roundTookTime && !tune.lastRoundTookTime) ReleaseTimeSlice(door.host, MillisecondsToPageEvent(door, page));
  tune.lastRoundTookTime = tune.roundTookTime;
  tune.roundTookTime = false;
}

}  // namespace paging
