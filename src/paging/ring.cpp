#include "paging/ring.h"

#include "console/door_console.h"
#include "console/input.h"
#include "console/show_text.h"
#include "console/status_line.h"
#include "machine/multitasker.h"
#include "paging/marker.h"
#include "paging/offer_message.h"
#include "paging/page.h"
#include "paging/page_state.h"
#include "paging/tune.h"
#include "records/caller_info.h"
#include "records/chat_config.h"

namespace {
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCtrlC = 0x03;
constexpr unsigned kBeepHertz[] = {1200, 800, 1000, 1400};
constexpr uint32_t kBeepTicks = 2;

// The sysop's lines under the paging text, on the local screen alone.
void DrawPromptLines() {
  SetLocalColour(7, 0);
  LocalWriteLine("");
  LocalWriteLine("\xFE Press <ESC> to Abort, <ENTER> to chat with user, <S> to shut up");
  DrawStatusLine();
  SetLocalColour(7, 0);
  LocalWrite("\xFE Seconds remaining : ");
}

// Sleeps until the ticks have passed, with the countdown going on; a key
// that comes meanwhile ends the wait at once. True when the time passed.
bool WaitTicks(uint32_t ticks, PageState& page) {
  const uint32_t from = page.now;
  for (;;) {
    ReleaseTimeSlice(NearerDeadline(MillisecondsToTick(from + ticks), MillisecondsToPageEvent(page)));
    ReadPageTime(page);
    if (TicksFrom(from, page.now) >= ticks) return true;
    UpdateCountdown(page);
    if (KeyWaiting()) return false;
  }
}

void PlayBeeps(PageState& page) {
  for (unsigned hertz : kBeepHertz) {
    SpeakerTone(ToneAllowed(page) ? hertz : 0);
    if (!WaitTicks(kBeepTicks, page)) return;
  }
}

// Without a tune: the beep pattern, or silence when no sound may be made.
bool RingWithBeeps(PageState& page, bool otherNodePaging) {
  bool keyWaiting = false;
  while (!keyWaiting && !PageTimeUp(page)) {
    ReadPageTime(page);
    UpdateCountdown(page);
    if (page.soundOn && !otherNodePaging && !callerInfo.noSound) {
      PlayBeeps(page);
    } else {
      ReleaseTimeSlice(MillisecondsToPageEvent(page));
      ReadPageTime(page);
      SpeakerTone(0);
    }
    keyWaiting = KeyWaiting();
  }
  return keyWaiting;
}

// One key of either side (the end of the time counts as the sysop's Esc);
// true when the page is over. Only Ctrl-C counts from the caller.
bool Answer(uint8_t key, bool fromSysop, PageState& page, const PageActions& actions) {
  if (!fromSysop) {
    if (key != kCtrlC) return false;
    ReleaseMarker();
    return true;
  }
  switch (key) {
    case kEscape:
      ReleaseMarker();
      if (!textShownFromFile) PutLine("");
      offerMessage(actions);
      return true;
    case kEnter:
      ReleaseMarker();
      if (actions.chat) actions.chat();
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

void RingSysop(PageState& page, bool otherNodePaging, const PageActions& actions) {
  if (!textShownFromFile) DrawPromptLines();
  Tune tune;
  const bool tuneOpen = !otherNodePaging && OpenTune(tune);
  StartPageTime(page, chatConfig.pageSeconds);

  bool done = false;
  while (!done) {
    ReadPageTime(page);
    bool keyWaiting = tuneOpen ? PlayTuneLines(tune, page) : RingWithBeeps(page, otherNodePaging);
    SpeakerTone(0);
    while ((keyWaiting || PageTimeUp(page)) && !done) {
      uint8_t key = keyWaiting ? GetKey() : 0;
      if (PageTimeUp(page)) {
        input.localKey = true;
        key = kEscape;
      }
      done = Answer(key, input.localKey, page, actions);
      if (!done) keyWaiting = KeyWaiting();
    }
    if (tuneOpen && !done) RestartTuneAtEnd(tune, page);
  }
}
