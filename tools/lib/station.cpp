/*
 * Finds node sockets in the station's directories and keeps each node's latest state over a
 * lasting connection. Serve drives it all: it reads the connections that woke the wait, drops the
 * ended ones, then lets Rescan connect to sockets not yet known. Read cuts the received bytes into
 * lines and Line turns them into state and ring events. Sockets that failed or ended are
 * remembered in stale_ until the next periodic look. Pointers from Nodes, FirstRinging and Find
 * hold only until a Serve drops that node.
 */
#include "lib/station.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/line_splitter.h"
#include "platform/local_console/unix_stream.h"

namespace tools {

namespace {

// How often the directories are looked at again without a change notice: a
// socket nobody listened on may be served again (one that ssh forwards, say),
// a directory that was missing may be there now.
constexpr auto kRescanEvery = std::chrono::seconds(10);
constexpr std::size_t kMaxLine = 16 * 1024;    // a longer line from a node is dropped
// Keeps a node that sends without pause from holding up the others; what is left unread makes its
// descriptor readable again at the next wait.
constexpr std::size_t kReadBudget = 64 * 1024;  // read from one node at one look
constexpr std::string_view kPrefix = "node";
constexpr std::string_view kSuffix = ".sock";

bool Contains(const std::vector<int>& fds, int fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); }

}  // namespace

// Owns the connection and closes it when dropped. Held by pointer in nodes_, so the address of its
// node stays the same while the list grows.
struct Station::Watched {
  StationNode node;
  int fd = -1;
  ino_t inode = 0;
  core::LineSplitter lines{kMaxLine};
  bool ended = false;
  ~Watched() {
    if (fd >= 0) close(fd);
  }
};

// A state that gave 12 and came three and a half minutes ago yields 9, as only whole minutes are
// taken off. Anything but one to five digits yields -1 for unknown; the limit also keeps std::stoi
// within range.
int StationNode::MinutesLeft(StationClock::time_point now) const {
  std::string_view text = Field("minutes");
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const int given = std::stoi(std::string(text));
  const auto passed = std::chrono::duration_cast<std::chrono::minutes>(now - stateTime).count();
  return std::max(0, given - static_cast<int>(passed));
}

unsigned NodeNumberOf(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
  // The prefix and suffix cannot overlap, so the length never goes below zero; "node.sock" leaves
  // no digits and is refused. So is "node07.sock", which leaves each number a single spelling.
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.empty() || digits.size() > 5 || digits.front() == '0') return 0;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

Station::Station(std::vector<std::string> directories) : directories_(std::move(directories)) {}

// Defined here because Watched is complete only in this file, and destroying nodes_ needs the
// whole type.
Station::~Station() = default;

void Station::AddPollFds(std::vector<int>& fds) const {
  if (watch_.Fd() >= 0) fds.push_back(watch_.Fd());
  for (const auto& n : nodes_) fds.push_back(n->fd);
}

int Station::MillisecondsToDeadline(StationClock::time_point now) const {
  // nextScan_ starts at the clock's zero, so the first Serve scans at once.
  if (now >= nextScan_) return 0;
  // The cast cuts fractions off; one more millisecond keeps the wait from ending just before the
  // deadline and spinning.
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(nextScan_ - now).count()) + 1;
}

StationEvents Station::Serve(StationClock::time_point now, const std::vector<int>& readable) {
  StationEvents events;
  bool rescan = now >= nextScan_;
  if (watch_.Fd() >= 0 && Contains(readable, watch_.Fd()) && watch_.TakeChanges()) rescan = true;
  for (auto& n : nodes_)
    if (Contains(readable, n->fd)) Read(*n, now, events);
  // A node that went may have a new door already (the door ended, the BBS
  // started the next one), which has a new socket. The old socket, if it is
  // still there (a door that crashed, a socket ssh forwards to a door that
  // is not running), waits for the periodic look.
  const auto gone = std::erase_if(nodes_, [this](const std::unique_ptr<Watched>& n) {
    if (n->ended) stale_.push_back({n->node.path, n->inode});
    return n->ended;
  });
  if (gone > 0) {
    events.changed = true;
    rescan = true;
  }
  // Comes after the ended nodes are erased, since Rescan passes over paths still in nodes_ and
  // would miss a successor under the same name.
  if (rescan) Rescan(now, events);
  return events;
}

void Station::Rescan(StationClock::time_point now, StationEvents& events) {
  const bool periodic = now >= nextScan_;
  if (periodic) {
    stale_.clear();  // looked at again
    nextScan_ = now + kRescanEvery;
  }
  for (std::size_t d = 0; d < directories_.size(); ++d) {
    (void)watch_.Watch(directories_[d]);  // again, in case it was made or made anew
    for (const platform::SocketEntry& entry : platform::SocketsIn(directories_[d])) {
      const unsigned number = NodeNumberOf(entry.name);
      if (number == 0) continue;
      const std::string path = directories_[d] + "/" + entry.name;
      auto known = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->node.path == path; });
      if (known != nodes_.end()) continue;  // its connection tells when it ends
      // Path and inode must both match: a new socket under an old name is tried at once, the same
      // one only after the periodic look has cleared the list.
      if (std::any_of(stale_.begin(), stale_.end(),
                      [&](const Stale& s) { return s.path == path && s.inode == entry.inode; }))
        continue;
      std::string error;
      int fd = platform::ConnectUnixStream(path, true, error);
      if (fd < 0 || !platform::SendAll(fd, "watch\n")) {
        if (fd >= 0) close(fd);
        stale_.push_back({path, entry.inode});
        continue;
      }
      auto watched = std::make_unique<Watched>();
      watched->fd = fd;
      watched->inode = entry.inode;
      watched->node.directory = d;
      watched->node.number = number;
      watched->node.path = path;
      // From here Watched closes the descriptor. The state is still empty, so Nodes leaves the
      // node out until its first state line.
      nodes_.push_back(std::move(watched));
      events.changed = true;
    }
  }
}

void Station::Read(Watched& n, StationClock::time_point now, StationEvents& events) {
  char buffer[8192];
  for (std::size_t budget = kReadBudget; budget > 0 && !n.ended;) {
    ssize_t got = recv(n.fd, buffer, std::min(sizeof buffer, budget), 0);
    if (got < 0 && errno == EINTR) continue;
    // Nothing more to read for now; the node stays.
    if (got < 0 && errno == EAGAIN) return;
    // Zero means the other end closed. Any other error ends the node too, and Serve then erases
    // it.
    if (got <= 0) {
      n.ended = true;
      return;
    }
    budget -= static_cast<std::size_t>(got);
    n.lines.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), [&](std::string_view line) {
      Line(n, line, now, events);
      return !n.ended;
    });
  }
}

void Station::Line(Watched& n, std::string_view line, StationClock::time_point now, StationEvents& events) {
  if (line == "bye") {
    n.ended = true;
    return;
  }
  std::optional<platform::NodeState> state = platform::ParseStateLine(line);
  if (!state) return;
  // Asked before the state is replaced, so that only the step into ringing counts: further state
  // lines of the same ring raise no event and keep its ringOrder.
  const bool wasRinging = n.node.Ringing();
  n.node.state = std::move(*state);
  n.node.stateTime = now;
  if (n.node.Ringing() && !wasRinging) {
    // One counter for all nodes, so the orders of rings on different nodes can be compared.
    n.node.ringOrder = ++rings_;
    events.beganRinging.push_back(n.node.path);
  }
  events.changed = true;
}

std::vector<const StationNode*> Station::Nodes() const {
  std::vector<const StationNode*> shown;
  for (const auto& n : nodes_)
    if (!n->node.state.empty()) shown.push_back(&n->node);
  std::sort(shown.begin(), shown.end(), [](const StationNode* a, const StationNode* b) {
    return a->directory != b->directory ? a->directory < b->directory : a->number < b->number;
  });
  return shown;
}

const StationNode* Station::FirstRinging() const {
  const StationNode* first = nullptr;
  for (const auto& n : nodes_)
    if (n->node.Ringing() && (!first || n->node.ringOrder < first->ringOrder)) first = &n->node;
  return first;
}

const StationNode* Station::Find(std::string_view path) const {
  for (const auto& n : nodes_)
    if (n->node.path == path) return &n->node;
  return nullptr;
}

int Station::Connect(const StationNode& node, std::string& error) const {
  return platform::ConnectUnixStream(node.path, true, error);
}

bool Station::SendKeys(const StationNode& node, std::string_view commands, std::string& error) const {
  int fd = Connect(node, error);
  // The reason is the one Connect has set.
  if (fd < 0) return false;
  const bool sent = platform::SendAll(fd, commands);
  close(fd);
  if (!sent) error = node.path + ": the door took nothing";
  return sent;
}

}  // namespace tools
