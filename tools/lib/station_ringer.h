#pragma once
// How the station rings: a page that begins to ring on any node sounds at
// once on the station's speaker (the door's beep pattern, again every few
// seconds while a page rings unanswered and unsilenced) and starts the page
// command as the door would, so one notification serves every node.
#include <memory>
#include <string>
#include <vector>

#include "external/page_notifier.h"
#include "lib/station.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/speaker.h"

namespace tools {

class StationRinger {
 public:
  // stationUrl: the web page's link for the page command, or empty.
  StationRinger(std::unique_ptr<platform::Speaker> speaker, std::string pageCommand, std::unique_ptr<platform::Processes> processes,
                std::string stationUrl = {});
  ~StationRinger();

  // A page began: the sound at once and the command. The line for the
  // sysop when the command could not start, else nothing.
  [[nodiscard]] std::string Ring(const StationNode& node, StationClock::time_point now);
  // The tones on time, and the pattern again while `ringing`.
  void Tick(StationClock::time_point now, bool ringing);
  // Until the next tone change or repeat; -1 for none.
  [[nodiscard]] int MillisecondsToDeadline(StationClock::time_point now, bool ringing) const;

 private:
  void StartPattern(StationClock::time_point now);

  std::unique_ptr<platform::Speaker> speaker_;
  std::unique_ptr<platform::Processes> processes_;
  platform::Files files_;
  external::PageNotifier notifier_;
  std::string stationUrl_;
  bool sounding_ = false;
  StationClock::time_point patternStart_{};
  std::size_t tone_ = 0;          // the next tone of the pattern
  StationClock::time_point nextRepeat_{};
};

}  // namespace tools
