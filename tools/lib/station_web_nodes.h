#pragma once
// The station's nodes as the web page lists them.
#include <vector>

#include "lib/station.h"
#include "lib/station_web_messages.h"

namespace tools {

// Each node the station watches: caller, location, what it does, page
// reason and the minutes left now, as the terminal station shows them.
[[nodiscard]] std::vector<WebNode> WebNodesOf(const Station& station, StationClock::time_point now);

}  // namespace tools
