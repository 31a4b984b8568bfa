/*
 * Sounds the beep pattern for a page and passes the page on to the notifier. Ring starts the
 * pattern and sends the notice; after that the sound moves on only when Tick is called, and
 * MillisecondsToDeadline tells the caller when that is due. Both work from patternStart_, tone_
 * and nextRepeat_, so they must be given the same clock and the same answer to whether a page
 * rings.
 */
#include "lib/station_ringer.h"

#include <algorithm>

#include "core/cp437.h"

namespace tools {

namespace {

// The door's beep pattern: four tones of two ticks each.
constexpr unsigned kBeepHertz[] = {1200, 800, 1000, 1400};
constexpr auto kToneLength = std::chrono::milliseconds(110);
constexpr auto kRepeatEvery = std::chrono::seconds(5);

unsigned NumberOf(std::string_view text) {
  unsigned value = 0;
  for (char c : text.substr(0, 5)) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

int MillisecondsUntil(StationClock::time_point now, StationClock::time_point then) {
  if (then <= now) return 0;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count()) + 1;
}

}  // namespace

StationRinger::StationRinger(std::unique_ptr<platform::Speaker> speaker, std::string pageCommand,
                             std::unique_ptr<platform::Processes> processes, std::string stationUrl)
    : speaker_(std::move(speaker)),
      processes_(std::move(processes)),
      notifier_(std::move(pageCommand)),
      stationUrl_(std::move(stationUrl)) {}

StationRinger::~StationRinger() {
  // The station may end in the middle of a tone.
  if (speaker_) speaker_->Off();
}

std::string StationRinger::Ring(const StationNode& node, StationClock::time_point now) {
  StartPattern(now);
  // The notice's texts are the door's code page; the state gave them in UTF-8.
  const std::string caller = core::Utf8ToCp437(node.Field("caller")), reason = core::Utf8ToCp437(node.Field("reason")),
                    bbs = core::Utf8ToCp437(node.Field("bbs"));
  const int minutes = node.MinutesLeft(now);
  return notifier_.PageRinging(*processes_, files_,
                               {caller, reason, bbs, NumberOf(node.Field("node")),
                                static_cast<unsigned>(std::max(minutes, 0)), stationUrl_});
}

void StationRinger::StartPattern(StationClock::time_point now) {
  sounding_ = true;
  patternStart_ = now;
  tone_ = 0;
  // Counted from the start of the pattern: 440 ms of tones, then about four and a half seconds of
  // silence.
  nextRepeat_ = now + kRepeatEvery;
  // Sounds the first tone at once. As sounding_ is already set, this call cannot start the pattern
  // again.
  Tick(now, false);
}

void StationRinger::Tick(StationClock::time_point now, bool ringing) {
  if (!sounding_ && ringing && now >= nextRepeat_) StartPattern(now);
  if (!sounding_) return;
  // One tone after the other as their times come; silence after the last.
  while (sounding_ && now >= patternStart_ + kToneLength * tone_) {
    if (tone_ < std::size(kBeepHertz)) {
      speaker_->Tone(kBeepHertz[tone_]);
    } else {
      speaker_->Off();
      sounding_ = false;
    }
    ++tone_;
  }
}

int StationRinger::MillisecondsToDeadline(StationClock::time_point now, bool ringing) const {
  if (sounding_) return MillisecondsUntil(now, patternStart_ + kToneLength * tone_);
  return ringing ? MillisecondsUntil(now, nextRepeat_) : -1;
}

}  // namespace tools
