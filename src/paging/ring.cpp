#include "paging/ring.h"

#include "console/keys/input.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/pager.h"
#include "console/text/status_line.h"
#include "console/text/show_text.h"
#include "machine/multitasker.h"
#include "paging/marker.h"
#include "paging/offer_message.h"
#include "paging/page_actions.h"
#include "paging/page_state.h"
#include "paging/tune_choice.h"
#include "paging/tune_player.h"
#include "core/key_codes.h"
#include "records/caller_info.h"
#include "records/chat_config.h"

namespace paging {

namespace {
constexpr unsigned kBeepHertz[] = {1200, 800, 1000, 1400};
constexpr uint32_t kBeepTicks = 2;

// The sysop's lines under the paging text, on the local screen alone.
void DrawPromptLines(console::DoorConsole& door) {
  SetLocalColour(door, 7, 0);
  LocalWriteLine(door, "");
  LocalWriteLine(door, "\xFE Press <ESC> to Abort, <ENTER> to chat with user, <S> to shut up");
  DrawStatusLine(door);
  SetLocalColour(door, 7, 0);
  LocalWrite(door, "\xFE Seconds remaining : ");
}

// Sleeps until the ticks have passed, with the countdown going on; a key
// that comes meanwhile ends the wait at once. True when the time passed.
bool WaitTicks(console::DoorConsole& door, uint32_t ticks, PageState& page) {
  const uint32_t from = page.now;
  for (;;) {
    ReleaseTimeSlice(door.host, platform::NearerDeadline(MillisecondsToTick(*door.host.clock, from + ticks), MillisecondsToPageEvent(door, page)));
    ReadPageTime(door, page);
    if (TicksFrom(from, page.now) >= ticks) return true;
    UpdateCountdown(door, page);
    if (KeyWaiting(door)) return false;
  }
}

void PlayBeeps(console::DoorConsole& door, PageState& page) {
  for (unsigned hertz : kBeepHertz) {
    SpeakerTone(door.host, ToneAllowed(door, page) ? hertz : 0);
    if (!WaitTicks(door, kBeepTicks, page)) return;
  }
}

// Without a tune: the beep pattern, or silence when no sound may be made or
// no speaker would make it (then the door sleeps to the countdown's steps).
bool RingWithBeeps(console::DoorConsole& door, PageState& page, bool otherNodePaging) {
  bool keyWaiting = false;
  while (!keyWaiting && !PageTimeUp(page)) {
    ReadPageTime(door, page);
    UpdateCountdown(door, page);
    if (page.soundOn && !otherNodePaging && !records::callerInfo.noSound && SpeakerSounds(door.host)) {
      PlayBeeps(door, page);
    } else {
      ReleaseTimeSlice(door.host, MillisecondsToPageEvent(door, page));
      ReadPageTime(door, page);
      SpeakerTone(door.host, 0);
    }
    keyWaiting = KeyWaiting(door);
  }
  return keyWaiting;
}

// One key of either side (the end of the time counts as the sysop's Esc);
// true when the page is over. Only Ctrl-C counts from the caller.
bool Answer(console::DoorConsole& door, uint8_t key, bool fromSysop, PageState& page, const PageActions& actions) {
  if (!fromSysop) {
    if (key != core::kCtrlC) return false;
    ReleaseMarker(page.marker);
    return true;
  }
  switch (key) {
    case core::kEscape:
      ReleaseMarker(page.marker);
      if (!LastTextFromDisplayFile(door)) PutLine(door, "");
      offerMessage(door, actions);
      return true;
    case core::kEnter:
      ReleaseMarker(page.marker);
      if (actions.chat) actions.chat(door);
      return true;
    case 'S':
    case 's':
      page.soundOn = !page.soundOn;
      return false;
    default:
      return false;
  }
}
}  // namespace

void RingSysop(console::DoorConsole& door, PageState& page, bool otherNodePaging, const PageActions& actions) {
  if (!LastTextFromDisplayFile(door)) DrawPromptLines(door);
  Tune tune;
  const bool tuneOpen = !otherNodePaging && SpeakerSounds(door.host) && OpenTune(door, tune);
  StartPageTime(door, page, records::chatConfig.pageSeconds);
  EnterPhase(door, console::DoorPhase::kRinging, records::chatConfig.pageSeconds);

  bool done = false;
  while (!done) {
    ReadPageTime(door, page);
    bool keyWaiting = tuneOpen ? PlayTuneLines(door, tune, page) : RingWithBeeps(door, page, otherNodePaging);
    SpeakerTone(door.host, 0);
    while ((keyWaiting || PageTimeUp(page)) && !done) {
      uint8_t key = keyWaiting ? GetKey(door) : 0;
      // The page's end answers as the sysop's Escape.
      const bool timeUp = PageTimeUp(page);
      if (timeUp) key = core::kEscape;
      done = Answer(door, key, timeUp || LastKeyLocal(door), page, actions);
      if (!done) keyWaiting = KeyWaiting(door);
    }
    if (tuneOpen && !done) RestartTuneAtEnd(door, tune, page);
  }
}

}  // namespace paging
