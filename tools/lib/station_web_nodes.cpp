/*
 * Turns the station's nodes into the label, socket path, ringing flag and text fields that the web
 * page lists, in the order the station gives them. A negative count of minutes becomes an empty
 * field, while 0 is shown as "0".
 */
#include "lib/station_web_nodes.h"

#include <string>

#include "lib/station_view.h"

namespace tools {

std::vector<WebNode> WebNodesOf(const Station& station, StationClock::time_point now) {
  std::vector<WebNode> nodes;
  for (const StationNode* node : station.Nodes()) {
    const int minutes = node->MinutesLeft(now);
    nodes.push_back(WebNode{NodeLabel(*node, station.Directories().size()), node->path, node->Ringing(),
                            {{"caller", std::string(node->Field("caller"))},
                             {"location", std::string(node->Field("location"))},
                             {"doing", DoingText(*node)},
                             {"reason", std::string(node->Field("reason"))},
                             {"minutes", minutes >= 0 ? std::to_string(minutes) : std::string()}}});
  }
  return nodes;
}

}  // namespace tools
