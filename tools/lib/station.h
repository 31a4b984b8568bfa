#pragma once
// The sysop's station: every node whose door has its console socket in one
// of the station's directories (--console=station:DIR), watched live. The
// terminal UI (kvstation) and the browser front end draw from it. It finds
// the sockets node<N>.sock as they appear and vanish, keeps one watching
// connection per node, reads each node's state lines, tells when a node
// begins to ring and opens the keyboard connection that attaches to a node.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_state.h"
#include "platform/files/directory_watch.h"

namespace tools {

using StationClock = std::chrono::steady_clock;

struct StationNode {
  std::size_t directory = 0;  // index of the station's directory
  unsigned number = 0;        // from the socket's name
  std::string path;           // the socket
  platform::NodeState state;            // the latest state line (UTF-8 values)
  StationClock::time_point stateTime{};  // when it came
  uint64_t ringOrder = 0;     // while ringing: rings that began earlier have smaller numbers

  std::string_view Field(std::string_view name) const { return StateValue(state, name); }
  bool Ringing() const { return Field("phase") == "ringing"; }
  // The caller's minutes left now: the state's, less the minutes since it came.
  int MinutesLeft(StationClock::time_point now) const;
};

struct StationEvents {
  std::vector<std::string> beganRinging;  // sockets of nodes whose page began to ring
  bool changed = false;                   // the list or a node's state changed
};

// The number N of a name "node<N>.sock", 0 when it is not one.
[[nodiscard]] unsigned NodeNumberOf(std::string_view name);

class Station {
 public:
  explicit Station(std::vector<std::string> directories);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  const std::vector<std::string>& Directories() const { return directories_; }
  // What to wait on for reading: the directory watch and the nodes.
  void AddPollFds(std::vector<int>& fds) const;
  // Until the next look for sockets that are not watched yet (a directory
  // without change notices, a socket nobody listened on); -1 for none.
  [[nodiscard]] int MillisecondsToDeadline(StationClock::time_point now) const;
  // Everything due after a wait on the descriptors of AddPollFds, of which
  // `readable` are those that woke it: sockets that came and went, state
  // lines.
  [[nodiscard]] StationEvents Serve(StationClock::time_point now, const std::vector<int>& readable);

  // The nodes whose door has sent its state, by directory and number.
  std::vector<const StationNode*> Nodes() const;
  // The node that began to ring first of those that ring, or null.
  const StationNode* FirstRinging() const;
  const StationNode* Find(std::string_view path) const;

  // A keyboard connection to the node's console (a new client there, as
  // kvconsole is): the descriptor, or -1 and the reason.
  [[nodiscard]] int Connect(const StationNode& node, std::string& error) const;
  // Sends the keys to the node as its keyboard, without staying attached
  // (the station list's Esc and S for a page); false and the reason when the
  // node could not be reached.
  [[nodiscard]] bool SendKeys(const StationNode& node, std::string_view commands, std::string& error) const;

 private:
  struct Watched;
  void Rescan(StationClock::time_point now, StationEvents& events);
  void Read(Watched& node, StationClock::time_point now, StationEvents& events);
  void Line(Watched& node, std::string_view line, StationClock::time_point now, StationEvents& events);

  std::vector<std::string> directories_;
  platform::DirectoryWatch watch_;
  std::vector<std::unique_ptr<Watched>> nodes_;
  // Sockets nobody listened on, looked at again later.
  struct Stale {
    std::string path;
    ino_t inode;
  };
  std::vector<Stale> stale_;
  StationClock::time_point nextScan_{};
  uint64_t rings_ = 0;
};

}  // namespace tools
