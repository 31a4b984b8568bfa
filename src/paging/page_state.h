#pragma once
#include <cstdint>

#include "paging/marker.h"

namespace console { struct DoorConsole; }
namespace platform {
class Clock;
struct Host;
}

namespace paging {

// The time and sound of the page that rings: what the ringing loop, the beep
// pattern and the tune player share.

struct PageState {
  bool soundOn = true;
  uint32_t start = 0;    // BIOS tick count when the ringing began
  uint32_t length = 0;   // ticks the ringing lasts
  uint32_t now = 0;      // the tick count read last
  bool countdownShown = false;
  uint32_t lastShown = 0;
  PageMarker marker;
};

// Ticks from one BIOS count to a later one, across midnight.
uint32_t TicksFrom(uint32_t earlier, uint32_t later);

// length := 18 ticks a second, cut to 16 bits (4000 seconds ring 6464 ticks).
void StartPageTime(console::DoorConsole& door, PageState& page, uint16_t pageSeconds);
void ReadPageTime(console::DoorConsole& door, PageState& page);
// Time is counted as ticks elapsed since the start, modulo a day, so a page
// that spans midnight lasts its full time.
[[nodiscard]] bool PageTimeUp(const PageState& page);
uint32_t PageTicksLeft(const PageState& page);
// Seconds left and the spinner, at most every 6 ticks; nothing when the
// paging text was a display file.
void UpdateCountdown(console::DoorConsole& door, PageState& page);
// Milliseconds of the clock until the countdown's next step, or until the
// page's time is up when that comes first; Idle::kNoDeadline when neither
// is ahead (no countdown is shown and the time is up).
[[nodiscard]] int MillisecondsToPageEvent(console::DoorConsole& door, const PageState& page);
// Milliseconds of the clock until the BIOS tick count reaches `tick`.
[[nodiscard]] int MillisecondsToTick(platform::Clock& clock, uint32_t tick);
// soundOn, Scroll Lock (unless alwaysSound) and noSound allow a tone now.
[[nodiscard]] bool ToneAllowed(console::DoorConsole& door, const PageState& page);

// Whether the host has a speaker that makes sound.
[[nodiscard]] bool SpeakerSounds(const platform::Host& host);
// The speaker, when the host has one; 0 hertz is silence.
void SpeakerTone(platform::Host& host, unsigned hertz);

}  // namespace paging
