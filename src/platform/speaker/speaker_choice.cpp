/*
 * Maps a speaker name to its back end: plain names match whole, while log:, wav: and alsa: carry
 * an argument that is cut off behind the colon and handed on. A new back end needs its name in
 * both IsSpeakerName and MakeNamedSpeaker.
 */
#include "platform/speaker/speaker_choice.h"

#include "platform/speaker/speaker_alsa.h"
#include "platform/speaker/speaker_bell.h"
#include "platform/speaker/speaker_log.h"
#include "platform/speaker/speaker_none.h"
#include "platform/speaker/speaker_vt.h"
#include "platform/speaker/speaker_wav.h"

namespace platform {

namespace {
bool HasPrefix(std::string_view name, std::string_view prefix) {
  // The argument may not be empty: "log:" is as long as its prefix and fails, "log:a" passes.
  return name.size() > prefix.size() && name.starts_with(prefix);
}
}  // namespace

bool IsSpeakerName(std::string_view name) {
  return name == "vt" || name == "bell" || name == "none" || name == "alsa" || HasPrefix(name, "log:") ||
         HasPrefix(name, "wav:") || HasPrefix(name, "alsa:");
}

MadeSpeaker MakeNamedSpeaker(const std::string& name, const std::function<int()>& terminal, const DoorTime& time) {
  if (name == "vt") return MakeVtSpeaker(terminal());
  if (name == "bell") return MakeBellSpeaker(terminal());
  if (name == "none") return MakeNoSpeaker();
  if (name == "alsa") return MakeAlsaSpeaker("");
  // The count is the length of the prefix: "alsa:hw:0" gives "hw:0".
  if (name.starts_with("alsa:")) return MakeAlsaSpeaker(name.substr(5));
  if (name.starts_with("wav:")) return MakeWavSpeaker(name.substr(4), time);
  if (name.starts_with("log:")) return MakeLogSpeaker(name.substr(4), time);
  return core::Fail("unknown speaker " + name);
}

}  // namespace platform
