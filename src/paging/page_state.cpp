/*
 * Keeps the clock, countdown and sound rules that the beep and tune loops share. StartPageTime
 * fixes start and length; after that the time tests work from page.now, which moves on only
 * through ReadPageTime, so a loop must read before it tests. MillisecondsToPageEvent tells those
 * loops how long they may sleep without missing a countdown step or the end.
 */
#include "paging/page_state.h"

#include <string>

#include "console/keys/input.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/show_text.h"
#include "core/formatters.h"
#include "platform/host.h"
#include "records/caller_info.h"

namespace paging {

namespace {
constexpr uint32_t kTicksPerSecond = 18;
constexpr uint32_t kTicksBetweenUpdates = 6;
// Just behind the 22 characters of the prompt RingSysop draws; the two must change together.
constexpr int kCountdownColumn = 23;
constexpr char kSpinner[] = {'-', '/', '|', '\\'};
}  // namespace

// The added day keeps the unsigned subtraction from going below zero. From 5 ticks before midnight
// to tick 3 it gives 3 + day - (day - 5) = 8.
uint32_t TicksFrom(uint32_t earlier, uint32_t later) {
  return (later % platform::kTicksPerDay + platform::kTicksPerDay - earlier % platform::kTicksPerDay) % platform::kTicksPerDay;
}

void StartPageTime(console::DoorConsole& door, PageState& page, uint16_t pageSeconds) {
  ReadPageTime(door, page);
  page.start = page.now;
  page.length = static_cast<uint16_t>(kTicksPerSecond * pageSeconds);
}

// The seconds left go to the activity as they change.
void ReadPageTime(console::DoorConsole& door, PageState& page) {
  page.now = door.host.clock->BiosTicks();
  // Rounded up, so 1080 ticks report 60 and 0 comes only when no tick is left; the countdown on
  // the screen rounds down.
  if (page.length > 0)
    SetRingSecondsLeft(door, static_cast<int>((PageTicksLeft(page) + kTicksPerSecond - 1) / kTicksPerSecond));
}

bool PageTimeUp(const PageState& page) { return TicksFrom(page.start, page.now) >= page.length; }

uint32_t PageTicksLeft(const PageState& page) {
  const uint32_t elapsed = TicksFrom(page.start, page.now);
  return elapsed < page.length ? page.length - elapsed : 0;
}

// The update interval is measured modulo a day as well: after midnight the
// tick count is smaller than the last one shown, and the countdown would
// otherwise stand still for the rest of the page.
void UpdateCountdown(console::DoorConsole& door, PageState& page) {
  if (LastTextFromDisplayFile(door)) return;
  if (page.countdownShown && TicksFrom(page.lastShown, page.now) < kTicksBetweenUpdates) return;
  const uint32_t left = PageTicksLeft(page);
  core::TextScreen& screen = LocalScreen(door);
  screen.GotoXY(kCountdownColumn, screen.CursorY());
  SetLocalColour(door, 7, 0);
  LocalWrite(door, core::NumberText(static_cast<int32_t>(left / kTicksPerSecond)) + " ");
  // The backspace makes the spinner overwrite the column before the cursor. Its index changes
  // every 9 ticks and runs backwards as time falls: 1080 left gives 0, 1071 gives 3.
  PutText(door, std::string{'\x08', kSpinner[left / 9 % 4]});
  page.lastShown = page.now;
  page.countdownShown = true;
}

int MillisecondsToTick(platform::Clock& clock, uint32_t tick) {
  return static_cast<int>(MillisecondsUntilTick(clock.Now(), tick));
}

int MillisecondsToPageEvent(console::DoorConsole& door, const PageState& page) {
  int deadline = PageTimeUp(page) ? platform::Idle::kNoDeadline : MillisecondsToTick(*door.host.clock, page.start + page.length);
  if (!LastTextFromDisplayFile(door))
    deadline = platform::NearerDeadline(
        deadline, page.countdownShown ? MillisecondsToTick(*door.host.clock, page.lastShown + kTicksBetweenUpdates) : 0);
  return deadline;
}

// alwaysSound overrides Scroll Lock alone; noSound or a soundOn switched off still silences. Asked
// before each tone, so the S key and Scroll Lock work in mid-page.
bool ToneAllowed(console::DoorConsole& door, const PageState& page) {
  return page.soundOn && (!ScrollLockOn(door) || records::callerInfo.alwaysSound) && !records::callerInfo.noSound;
}

bool SpeakerSounds(const platform::Host& host) { return host.speaker && host.speaker->Sounds(); }

void SpeakerTone(platform::Host& host, unsigned hertz) {
  platform::Speaker* speaker = host.speaker;
  if (!speaker) return;
  if (hertz == 0)
    speaker->Off();
  else
    speaker->Tone(hertz);
}

}  // namespace paging
