/*
 * Runs the station on a text terminal, showing either the list of nodes or the screen of one
 * attached node. Each round of Run waits for input or the nearest deadline, lets the station take
 * in its news, starts the sound for new rings, handles the keys and then draws. Whether attached_
 * is set decides who gets the keys and what is drawn. Between rounds nodes are remembered by
 * socket path, not by pointer, because Station::Serve may destroy them. changed_ collects whatever
 * calls for a new picture.
 */
#include "lib/station_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "lib/station.h"
#include "lib/station_ringer.h"
#include "lib/station_view.h"
#include "platform/local_console/console_client.h"
#include "platform/local_console/console_tty.h"
#include "core/key_codes.h"
#include "platform/processes/processes_posix.h"
#include "platform/signals.h"
#include "platform/speaker/speaker_choice.h"
#include "platform/local_console/unix_stream.h"

namespace tools {

namespace {

constexpr uint8_t kUp = 72, kDown = 80, kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
// At rest the station wakes for the next minute (the minutes left shown);
// a new size of its terminal wakes it at once.
int MillisecondsToNextMinute(StationClock::time_point now) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // At 125000 ms the minute is 5000 ms old, which gives 55001. The extra millisecond makes sure
  // the new minute has begun when Draw compares it.
  return static_cast<int>(60000 - since % 60000) + 1;
}

// A negative time means no deadline, so Nearer(-1, 500) is 500.
int Nearer(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

class StationTerminal {
 public:
  StationTerminal(Station& station, platform::TtyConsole& tty, StationRinger& ringer,
                  const std::function<void(const Station&, StationClock::time_point)>& served)
      : station_(station), tty_(tty), ringer_(ringer), served_(served) {}

  void Run() {
    for (;;) {
      // Asked at the top of each round; a signal that comes during the wait ends the loop once
      // that round is done.
      if (platform::TerminationRequested() || platform::HangupSignalled()) return;
      std::vector<int> watched;
      station_.AddPollFds(watched);
      std::vector<pollfd> fds;
      for (int fd : watched) fds.push_back({fd, POLLIN, 0});
      // The station's descriptors come first and the terminal's own from this index on. The
      // attached socket and then its input must stay the first two, as they are picked out by
      // position below.
      const std::size_t ownFrom = fds.size();
      if (attached_) {
        fds.push_back({attached_->SocketFd(), POLLIN, 0});
        fds.push_back({attached_->InputFd(), POLLIN, 0});
      } else {
        fds.push_back({tty_.PollFd(), POLLIN, 0});
      }
      if (platform::SignalPollFd() >= 0) fds.push_back({platform::SignalPollFd(), POLLIN, 0});

      auto now = StationClock::now();
      int timeout = attached_ ? platform::ConsoleAttachment::kShiftPollMs : MillisecondsToNextMinute(now);
      timeout = Nearer(timeout, station_.MillisecondsToDeadline(now));
      timeout = Nearer(timeout, ringer_.MillisecondsToDeadline(now, UnsilencedRing()));
      timeout = Nearer(timeout, tty_.MillisecondsToDeadline());
      poll(fds.data(), fds.size(), timeout);
      platform::DrainSignalPipe();

      std::vector<int> readable;
      // Any event counts, not just POLLIN, so a hang-up also reaches the station, whose read then
      // finds the end.
      for (std::size_t i = 0; i < ownFrom; ++i)
        if (fds[i].revents) readable.push_back(fds[i].fd);
      // The wait may have taken up to a minute, so the time is read again.
      now = StationClock::now();
      StationEvents events = station_.Serve(now, readable);
      changed_ |= events.changed;
      for (const std::string& path : events.beganRinging) Rang(path, now);
      if (served_) served_(station_, now);
      // attached_ has not changed since fds was filled, so the positions still fit.
      if (attached_) {
        ServeAttached(fds[ownFrom].revents != 0, fds[ownFrom + 1].revents != 0);
      } else if (tty_.PollFd() < 0 || !ServeListKeys()) {
        return;  // quit, or the terminal went
      }
      // After the keys, so that a page silenced in this round does not start the pattern again.
      ringer_.Tick(now, UnsilencedRing());
      Draw(now);
    }
  }

 private:
  // The ring of a page the sysop did not silence here.
  bool UnsilencedRing() const {
    for (const StationNode* node : station_.Nodes())
      if (node->Ringing() && !silenced_.contains(RingKey(*node))) return true;
    return false;
  }
  // The order is new for each ring, so silencing covers one ring only: when the same node pages
  // again, the key differs and it sounds.
  static std::string RingKey(const StationNode& node) { return node.path + "#" + std::to_string(node.ringOrder); }

  void Rang(const std::string& path, StationClock::time_point now) {
    const StationNode* node = station_.Find(path);
    // The node may have rung and ended within the same Serve.
    if (!node) return;
    if (std::string failed = ringer_.Ring(*node, now); !failed.empty()) message_ = failed;
    // The notice is for a page elsewhere; the attached node's own screen is already in view. A
    // later ring takes the place of an earlier one.
    if (attached_ && path != attachedPath_) noticePath_ = path;
  }

  void ServeAttached(bool socketReady, bool inputReady) {
    const platform::ConsoleAttachment::Outcome outcome = attached_->Serve(socketReady, inputReady);
    if (attached_->TakeFrame(screen_)) haveScreen_ = changed_ = true;
    if (outcome != platform::ConsoleAttachment::Outcome::kGoingOn) {
      // Only an end on the door's side is explained; any other way out leads back to the list
      // without a message.
      if (outcome == platform::ConsoleAttachment::Outcome::kEnded) message_ = "The door on " + attachedPath_ + " ended.";
      attached_.reset();
      haveScreen_ = false;
      noticePath_.clear();
      changed_ = true;
    }
  }

  // False when the sysop quits.
  bool ServeListKeys() {
    while (tty_.KeyAvailable()) {
      changed_ = true;
      const uint8_t key = tty_.ReadKey();
      // Cursor keys and the like come as two codes, a zero and then the scan code.
      if (key == 0) {
        Move(tty_.ReadKey());
        continue;
      }
      // Looked up for each key, but it changes only with a state line: after Esc or S the page
      // counts as ringing until the node reports otherwise.
      const StationNode* ring = station_.FirstRinging();
      switch (key) {
        case 'q':
        case 'Q':
          return false;
        case core::kEnter:
          // The first page rung is answered; without one, the chosen node is shown.
          if (ring) Attach(*ring, "key 13\n");
          else if (const StationNode* node = Selected()) Attach(*node, "");
          break;
        case 'a':
        case 'A':
          if (const StationNode* node = Selected()) Attach(*node, "");
          break;
        case core::kEscape:
          if (ring) SendToRinging(*ring, "key 27\n");
          break;
        case 's':
        case 'S':
          if (ring) {
            // Noted here before anything is sent, so the station stops repeating the sound even if
            // the node cannot be reached.
            silenced_.insert(RingKey(*ring));
            SendToRinging(*ring, "key 83\n");
          }
          break;
        default:
          break;
      }
      if (attached_) return true;  // its keys are the door's from here on
    }
    return true;
  }

  void Move(uint8_t scan) {
    const std::size_t count = station_.Nodes().size();
    // With an empty list, count - 1 below would wrap around.
    if (count == 0) return;
    std::size_t at = SelectedIndex();
    if (scan == kUp && at > 0) --at;
    if (scan == kDown && at + 1 < count) ++at;
    if (scan == kHome) at = 0;
    if (scan == kEnd) at = count - 1;
    if (scan == kPageUp) at = at > 10 ? at - 10 : 0;
    // With 12 nodes and the sixth chosen, at is 5 and stops at 11, the last one.
    if (scan == kPageDown) at = std::min(count - 1, at + 10);
    selectedIndex_ = at;
    selectedPath_ = station_.Nodes()[at]->path;
  }

  // The chosen node stays chosen while others come and go.
  std::size_t SelectedIndex() {
    // The path decides and the index follows it.
    const std::vector<const StationNode*> nodes = station_.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i]->path == selectedPath_) return selectedIndex_ = i;
    // The path is kept, so the same node is chosen again if it comes back.
    if (nodes.empty()) return selectedIndex_ = 0;
    // When the chosen node goes, the one that moved into its place is taken, or the new last one:
    // of three nodes with index 2 chosen, losing that one gives index 1.
    selectedIndex_ = std::min(selectedIndex_, nodes.size() - 1);
    selectedPath_ = nodes[selectedIndex_]->path;
    return selectedIndex_;
  }

  const StationNode* Selected() {
    const std::vector<const StationNode*> nodes = station_.Nodes();
    return nodes.empty() ? nullptr : nodes[SelectedIndex()];
  }

  void SendToRinging(const StationNode& node, std::string_view keys) {
    std::string error;
    if (!station_.SendKeys(node, keys, error)) message_ = error;
  }

  // As kvconsole: the node's screen and keyboard; keys sent first take the
  // keyboard at once (the Enter that answers a page).
  void Attach(const StationNode& node, std::string_view keys) {
    std::string error;
    int fd = station_.Connect(node, error);
    // Sent before the attachment exists, so these keys come ahead of anything typed. If that fails
    // the descriptor is closed and the list stays.
    if (fd >= 0 && !keys.empty() && !platform::SendAll(fd, keys)) {
      close(fd);
      fd = -1;
      error = node.path + ": the door took nothing";
    }
    if (fd < 0) {
      message_ = error;
      return;
    }
    message_.clear();
    attached_ = std::make_unique<platform::ConsoleAttachment>(fd, tty_);
    attachedPath_ = node.path;
    // Enter may have answered a page on a node other than the chosen one; on return the list
    // stands on the node that was attached.
    selectedPath_ = node.path;
    // Holds Draw back until the first frame of this node arrives, so no picture of an earlier one
    // is shown.
    haveScreen_ = false;
    noticePath_.clear();
  }

  // Only after a change, a new size of the terminal or a new minute (the
  // minutes left): a station at rest costs a look at the clock and the size.
  void Draw(StationClock::time_point now) {
    // Used when the size cannot be read. A smaller terminal is still drawn as 80 by 25.
    int columns = 80, rows = 25;
    if (platform::TerminalSize(STDOUT_FILENO, columns, rows)) {
      columns = std::clamp(columns, 80, core::TextScreen::kMaxColumns);
      rows = std::clamp(rows, 25, core::TextScreen::kMaxRows);
    }
    const auto minute = std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count();
    if (!changed_ && columns == drawnColumns_ && rows == drawnRows_ && minute == drawnMinute_) return;
    changed_ = false;
    drawnColumns_ = columns;
    drawnRows_ = rows;
    drawnMinute_ = minute;
    platform::ScreenGrid grid;
    if (attached_) {
      // Nothing is lost by returning with changed_ already cleared, since the next frame sets it
      // again.
      if (!haveScreen_ || attached_->Passthrough()) return;
      const StationNode* paging = noticePath_.empty() ? nullptr : station_.Find(noticePath_);
      // The page was answered or ended, or its node went, so the notice goes too.
      if (!paging || !paging->Ringing()) noticePath_.clear();
      grid = WithNoticeRow(screen_, paging && paging->Ringing() ? PageNotice(*paging, station_.Directories().size()) : "",
                           rows);
    } else {
      StationView view{station_.Nodes(), SelectedIndex(), station_.Directories(), message_, now};
      grid = DrawStationList(view, columns, rows);
    }
    tty_.ShowGrid(grid);
  }

  Station& station_;
  platform::TtyConsole& tty_;
  StationRinger& ringer_;
  const std::function<void(const Station&, StationClock::time_point)>& served_;
  // Null while the list is shown.
  std::unique_ptr<platform::ConsoleAttachment> attached_;
  std::string attachedPath_;
  platform::ScreenGrid screen_;  // the attached node's
  bool haveScreen_ = false;
  std::string noticePath_;  // a node that pages while another is attached
  std::string selectedPath_;
  std::size_t selectedIndex_ = 0;
  std::set<std::string> silenced_;
  std::string message_;
  bool changed_ = true;  // since the last Draw
  int drawnColumns_ = 0, drawnRows_ = 0;
  int64_t drawnMinute_ = -1;
};

}  // namespace

bool RunStationTerminal(const StationOptions& options, std::string& error) {
  const core::Result<platform::DoorTime> time = platform::DoorTimeFromEnvironment();
  if (!time) {
    error = time.error();
    return false;
  }
  // Everything that can fail comes before the signal handlers are installed, and each failure
  // returns with its reason in error.
  platform::MadeSpeaker made = MakeNamedSpeaker(options.speaker, [] { return STDOUT_FILENO; }, *time);
  if (!made) {
    error = made.error();
    return false;
  }
  std::unique_ptr<platform::Speaker> speaker = std::move(made).value();
  core::Result<std::unique_ptr<platform::TtyConsole>> opened = platform::TtyConsole::Open(STDIN_FILENO, STDOUT_FILENO);
  if (!opened) {
    error = opened.error();
    return false;
  }
  std::unique_ptr<platform::TtyConsole> tty = std::move(opened).value();
  tty->UseAscii(!platform::LocaleSpeaksUtf8());
  platform::InstallSignalHandlers();
  platform::WakeOnTerminalResize();
  {
    // The block ends the station and the ringer before the terminal is restored; the ringer's
    // destructor turns off a tone still sounding.
    Station station(options.directories);
    StationRinger ringer(std::move(speaker), options.pageCommand, platform::MakePosixProcesses(-1, nullptr),
                         options.stationUrl);
    StationTerminal(station, *tty, ringer, options.served).Run();
  }
  tty->Restore();
  return true;
}

}  // namespace tools
