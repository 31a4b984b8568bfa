#pragma once
// The station's web page: an HTTP and WebSocket server (Boost.Beast) on its
// own thread. Every request must carry the token; a WebSocket session gets
// the node list and, attached to a node, that node's console socket as a
// keyboard client: the screen goes to the page, the page's keys to the door.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/station_web_access.h"
#include "lib/station_web_messages.h"

namespace tools {

// A line for the station's log (a refused request, a refused shell key).
using WebLog = std::function<void(const std::string& line)>;

class StationWebServer {
 public:
  // Listens at the options' address; nothing, and the reason, when it
  // cannot.
  [[nodiscard]] static std::unique_ptr<StationWebServer> Start(const WebOptions& options, std::string token,
                                                               WebLog log, std::string& error);
  ~StationWebServer();  // closes every session and stops the thread
  StationWebServer(const StationWebServer&) = delete;
  StationWebServer& operator=(const StationWebServer&) = delete;

  [[nodiscard]] unsigned short Port() const;
  // The nodes as the station sees them now; from any thread.
  void SetNodes(std::vector<WebNode> nodes);

  struct Impl;

 private:
  explicit StationWebServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
