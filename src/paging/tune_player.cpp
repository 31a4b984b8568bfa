#include <string>

#include "console/formatters.h"
#include "console/input.h"
#include "machine/multitasker.h"
#include "paging/page_state.h"
#include "paging/tune.h"
#include "platform/host.h"

namespace {
constexpr uint32_t kHundredthsPerDay = 8640000;
// Above this many hundredths left a wait gives up the time slice; the last
// stretch sleeps one hundredth at a time so the wait ends on time.
constexpr uint32_t kSliceReleaseAbove = 30;
constexpr unsigned kSilentUpTo = 18;   // hertz; the PC timer's divisor would not fit

uint32_t HundredthsOfDay() {
  const DosDateTime t = TheHost().clock->Now();
  return t.hour * 360000u + t.minute * 6000u + t.second * 100u + t.hundredths;
}

// A tune number: 16 bits without a sign; what is not such a number is 0.
uint16_t TuneNumber(std::string_view text) {
  const int16_t n = ParseNumber(text);
  return n < 0 ? 0 : static_cast<uint16_t>(n);
}

// TONE f d: f is the text before the first blank (none without a blank), d
// the text after it (all of it without a blank). The PC timer got the
// divisor 1193181 div f; the speaker back ends take hertz (the vt one makes
// that same divisor from it), so f is passed as it is.
void PlayTone(std::string_view rest, PageState& page) {
  const std::size_t blank = rest.find(' ');
  const uint16_t hertz = blank == std::string_view::npos ? 0 : TuneNumber(rest.substr(0, blank));
  const uint16_t hundredths = TuneNumber(blank == std::string_view::npos ? rest : rest.substr(blank + 1));
  if (ToneAllowed(page) && hertz > kSilentUpTo) SpeakerTone(hertz);
  WaitHundredths(hundredths, page);
  SpeakerTone(0);
}

// The first four characters name the command; the fifth separates it.
void CarryOut(const std::string& line, PageState& page) {
  const std::string command = UpperText(std::string_view(line).substr(0, 4));
  const std::string_view rest = line.size() > 5 ? std::string_view(line).substr(5) : std::string_view();
  if (command == "TONE")
    PlayTone(rest, page);
  else if (command == "WAIT")
    WaitHundredths(TuneNumber(rest), page);
}
}  // namespace

void WaitHundredths(uint16_t hundredths, PageState& page) {
  const uint32_t start = HundredthsOfDay();
  uint32_t passed = 0;
  do {
    const uint32_t left = hundredths - passed;
    if (left > kSliceReleaseAbove) {
      ReleaseTimeSlice();
    } else if (left > 0) {
      FlushOutput();
      TheHost().clock->SleepMilliseconds(10);
    }
    ReadPageTime(page);
    UpdateCountdown(page);
    passed = (HundredthsOfDay() + kHundredthsPerDay - start) % kHundredthsPerDay;
  } while (passed < hundredths);
}

bool PlayTuneLines(Tune& tune, PageState& page) {
  bool keyWaiting = false;
  do {
    ReadPageTime(page);
    UpdateCountdown(page);
    CarryOut(tune.line, page);
    if (!tune.file.ReadLine(tune.line)) tune.line.clear();
    keyWaiting = KeyWaiting();
  } while (!keyWaiting && !tune.file.AtEnd() && !PageTimeUp(page));
  return keyWaiting;
}

// A tune of nothing but comments (or of waits of no time) would otherwise
// make the page spin; one time slice per round costs a real tune nothing.
void RestartTuneAtEnd(Tune& tune) {
  if (!tune.file.AtEnd()) return;
  (void)tune.file.Seek(0);
  ReleaseTimeSlice();
}
