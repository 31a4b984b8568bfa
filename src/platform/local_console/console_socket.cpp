#include "platform/local_console/console_socket.h"

// The sysop's console on a Unix stream socket (docs/console-socket.md).
// Several clients: at most one has the keyboard and gets the screen as text
// frames; the others are new clients (the screen, and the keyboard at their
// first key) or watchers (the node's state lines, the screen on request).
// Everything is non-blocking and serviced when the door polls; PollFd is an
// epoll descriptor over the listening socket and the clients, so the door's
// idle wait wakes for any of them.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/local_console/console_frame.h"
#include "platform/local_console/console_listen.h"
#include "platform/console_state.h"
#include "core/cp437.h"
#include "core/line_splitter.h"
#include "platform/program_relay.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMaxLine = 4096;   // a longer command is dropped
constexpr size_t kMaxKeys = 4096;   // typed ahead; more is dropped
constexpr int kByeWaitMs = 1000;    // for the last frame at the end
constexpr int kFrameIntervalMs = 20; // at most 50 frames a second
constexpr size_t kMaxPassthroughInput = 64 * 1024;  // typed for a program, not yet taken
constexpr size_t kMaxClients = 32;  // connections beyond are closed at once
constexpr size_t kReadBudget = 64 * 1024;  // read from one client at one look
// A state line joins what waits for a client only below this; beyond it,
// the newest state goes once the client has taken the rest.
constexpr size_t kStateRoom = 16 * 1024;

// "<number>" or "<number> <rest>" with the number in low..high.
bool TakeNumber(std::string_view& text, int low, int high, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value < low || value > high) return false;
  text.remove_prefix(end - text.data());
  if (!text.empty()) {
    if (text.front() != ' ') return false;
    text.remove_prefix(1);
  }
  return true;
}

// The keyboard client's commands: the others do not type.
bool IsKeyboardCommand(std::string_view line) {
  for (std::string_view word : {"key ", "ext ", "text ", "shift ", "in "})
    if (line.starts_with(word)) return true;
  return false;
}

struct Client {
  enum class Role { kNew, kKeyboard, kWatcher };
  explicit Client(int fd) : fd(fd) {}
  int fd;
  Role role = Role::kNew;
  bool screen = true;  // gets frames
  core::LineSplitter lines{kMaxLine};
  std::string out;
  bool watchingWritable = false;
  bool stateDue = false;  // the newest state waits for room
  ScreenGrid sent;        // the screen as the client has it
  bool hasFrame = false;
  uint64_t frameVersion = 0;  // the screen's version in the last frame sent
  SteadyClock::time_point lastFrame{};
};

class SocketConsole : public LocalConsole {
  // The keyboard client's end of a program's terminal while a passthrough runs.
  class Passthrough : public RelayPeer {
   public:
    explicit Passthrough(SocketConsole& console) : console_(console) {}
    int InputFd() const override { return console_.PassthroughFd(); }
    int OutputFd() const override { return console_.PassthroughFd(); }
    std::size_t Take(char* buffer, std::size_t max) override { return console_.TakeTyped(buffer, max); }
    void Put(std::string_view bytes) override {
      if (Client* c = console_.Keyboard()) c->out += PassthroughLines("out", bytes);
    }
    void Push() override {
      if (Client* c = console_.Keyboard()) console_.Flush(*c);
    }
    std::size_t Pending() const override {
      const Client* c = console_.Keyboard();
      return c ? c->out.size() : 0;
    }
    bool Gone() override { return console_.PassthroughFd() < 0; }

   private:
    SocketConsole& console_;
  };

 public:
  explicit SocketConsole(int epollFd) : epoll_(epollFd) {}
  ~SocketConsole() override { Restore(); }

  // Listens from now on.
  void Listen(ListeningSocket listening) {
    listening_ = std::move(listening);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listening_->fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listening_->fd, &ev);
  }

  // Copies the cells that changed; the frame text is made only when a
  // client can take one, so a screen that changes at every poll costs one
  // frame per interval. A screen that did not change costs no system call
  // unless a frame is on its way; a new client is let in at the next change
  // or when the door asks for keys.
  void Show(const core::TextScreen& screen) override {
    if (closed_) return;
    if (haveGrid_ && screen.Version() == gridVersion_) return SendFrames();
    grid_ = GridOf(screen);
    gridVersion_ = screen.Version();
    haveGrid_ = true;
    Service();
  }

  bool KeyAvailable() override {
    Service();
    return !keys_.empty();
  }

  uint8_t ReadKey() override {
    while (keys_.empty()) {
      if (closed_) return 13;
      pollfd p{epoll_, POLLIN, 0};
      poll(&p, 1, MillisecondsToDeadline());
      Service();
    }
    uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

  ShiftFlags Shift() override {
    Service();
    return shift_;
  }

  int PollFd() const override { return closed_ ? -1 : epoll_; }
  void Serve() override { Service(); }
  uint64_t InputLooks() const override { return inputLooks_; }

  void ShowState(const NodeState& state) override {
    if (closed_) return;
    std::string line = StateLine(state);
    if (line == state_) return;
    state_ = std::move(line);
    for (auto& c : clients_)
      if (c->role == Client::Role::kWatcher) QueueState(*c);
  }

  // A program for the sysop runs on a pseudo-terminal whose bytes go to the
  // keyboard client as they are; frames stop until the passthrough ends.
  ProgramTerminal ProgramTerminalKind() const override { return ProgramTerminal::kPassthrough; }

  RelayPeer* BeginPassthrough() override {
    Service();
    Client* keyboard = Keyboard();
    if (!keyboard) return nullptr;
    passthrough_ = true;
    passthroughFd_ = keyboard->fd;
    typed_.clear();
    keyboard->out += "passthrough on\n";
    Flush(*keyboard);
    return &peer_;
  }

  void EndPassthrough() override {
    if (!passthrough_) return;
    passthrough_ = false;
    typed_.clear();
    if (Client* keyboard = Keyboard(); keyboard && keyboard->fd == passthroughFd_)
      keyboard->out += "passthrough off\n";
    passthroughFd_ = -1;
    for (auto& c : clients_) c->hasFrame = false;  // the whole screen again
    SendFrames();
  }

  // A frame the throttle held back is due when its interval is over.
  int MillisecondsToDeadline() override {
    int nearest = -1;
    const auto now = SteadyClock::now();
    for (auto& c : clients_) {
      if (!FrameWaiting(*c)) continue;
      auto left = std::chrono::milliseconds(kFrameIntervalMs) -
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - c->lastFrame);
      const int ms = c->hasFrame && left.count() > 0 ? static_cast<int>(left.count()) : 0;
      if (nearest < 0 || ms < nearest) nearest = ms;
    }
    return nearest;
  }

  // The last frame and "bye", given a moment to leave; then the socket goes.
  void Restore() override {
    if (closed_) return;
    Accept();  // a client that connected while the door did not poll
    closed_ = true;
    for (auto& c : clients_) {
      if (haveGrid_ && c->screen) c->out += FrameText(grid_);
      c->out += "bye\n";
    }
    const auto until = SteadyClock::now() + std::chrono::milliseconds(kByeWaitMs);
    for (;;) {
      std::vector<pollfd> waiting;
      for (auto& c : clients_)
        if (c->fd >= 0 && !c->out.empty()) waiting.push_back({c->fd, POLLOUT, 0});
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
      if (waiting.empty() || left.count() <= 0) break;
      poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
      for (auto& c : clients_) Flush(*c);
    }
    for (auto& c : clients_) Drop(*c);
    clients_.clear();
    if (listening_) CloseListening(*listening_);
    close(epoll_);
  }

 private:
  Client* Keyboard() const {
    for (auto& c : clients_)
      if (c->role == Client::Role::kKeyboard && c->fd >= 0) return c.get();
    return nullptr;
  }

  // The keyboard client of the passthrough, -1 once it went.
  int PassthroughFd() const {
    const Client* keyboard = Keyboard();
    return keyboard && keyboard->fd == passthroughFd_ ? passthroughFd_ : -1;
  }

  Client* Find(int fd) {
    for (auto& c : clients_)
      if (c->fd == fd) return c.get();
    return nullptr;
  }

  // One epoll look tells whether a client knocks or sent anything, so a
  // poll that finds nothing costs a single system call.
  void Service() {
    if (closed_) return;
    epoll_event ready[8];
    ++inputLooks_;
    const int n = epoll_wait(epoll_, ready, 8, 0);
    for (int i = 0; i < n; ++i) {
      if (listening_ && ready[i].data.fd == listening_->fd) {
        Accept();
      } else if (Client* c = Find(ready[i].data.fd)) {
        if (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Read(*c);
        if (c->fd >= 0 && (ready[i].events & EPOLLOUT)) Flush(*c);
      }
    }
    Forget();
    SendFrames();
  }

  // The client has the screen already and it changed since.
  bool FrameWaiting(const Client& c) const {
    return c.fd >= 0 && c.screen && !passthrough_ && haveGrid_ && c.out.empty() &&
           (!c.hasFrame || gridVersion_ != c.frameVersion);
  }

  // A client that has not taken the last frame yet gets the newest one
  // later instead of a growing queue.
  void SendFrames() {
    const auto now = SteadyClock::now();
    for (auto& c : clients_) {
      if (FrameWaiting(*c) && (!c->hasFrame || now - c->lastFrame >= std::chrono::milliseconds(kFrameIntervalMs))) {
        // A client that has the screen gets what changed since.
        const bool sameSize = c->sent.columns == grid_.columns && c->sent.rows == grid_.rows;
        c->out = c->hasFrame && sameSize ? UpdateText(c->sent, grid_) : FrameText(grid_);
        c->sent = grid_;
        c->frameVersion = gridVersion_;
        c->hasFrame = true;
        c->lastFrame = now;
      }
      if (!c->out.empty()) Flush(*c);
    }
    Forget();
  }

  // Each new connection is a client of its own, up to the bound.
  void Accept() {
    if (!listening_) return;
    for (;;) {
      int fd = accept4(listening_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (clients_.size() >= kMaxClients) {
        close(fd);
        continue;
      }
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
      clients_.push_back(std::make_unique<Client>(fd));
      Read(*clients_.back());  // its first commands too
    }
  }

  // Closed at once; the entry goes at the next Forget, as a loop over the
  // clients may be running.
  void Drop(Client& c) {
    if (c.fd < 0) return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    c.fd = -1;
    c.out.clear();
    if (c.role == Client::Role::kKeyboard) shift_ = {};  // keys held by a client that left are released
  }

  void Forget() {
    std::erase_if(clients_, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
  }

  // A new client that types takes the keyboard; the one that had it is
  // closed.
  void TakeKeyboard(Client& c) {
    if (Client* old = Keyboard()) Drop(*old);
    c.role = Client::Role::kKeyboard;
  }

  // What the keyboard client typed for the program; it is read only while
  // there is room for more.
  std::size_t TakeTyped(char* buffer, std::size_t max) {
    if (typed_.size() < kMaxPassthroughInput)
      if (Client* keyboard = Keyboard()) Read(*keyboard);
    Forget();
    std::size_t n = std::min(max, typed_.size());
    typed_.copy(buffer, n);
    typed_.erase(0, n);
    return n;
  }

  // Typed beyond the bound is dropped, as keys are.
  void Typed(std::string_view hex) {
    std::string bytes;
    if (passthrough_ && FromHex(hex, bytes) && typed_.size() + bytes.size() <= kMaxPassthroughInput)
      typed_ += bytes;
  }

  // At most a budget at one look: a client that floods waits for the next.
  void Read(Client& c) {
    char buffer[4096];
    for (size_t budget = kReadBudget; c.fd >= 0 && budget > 0;) {
      ssize_t n = recv(c.fd, buffer, std::min(sizeof buffer, budget), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) {
        Drop(c);
        return;
      }
      budget -= static_cast<size_t>(n);
      c.lines.Feed(std::string_view(buffer, static_cast<size_t>(n)), [&](std::string_view line) {
        Command(c, line);
        return c.fd >= 0;
      });
    }
  }

  void Flush(Client& c) {
    while (c.fd >= 0 && !c.out.empty()) {
      ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.out.erase(0, static_cast<size_t>(n));
        if (c.out.empty() && c.stateDue) QueueState(c);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else {
        Drop(c);
      }
    }
    WatchWritable(c, !c.out.empty());
  }

  void QueueState(Client& c) {
    if (state_.empty() || c.fd < 0) return;
    c.stateDue = c.out.size() >= kStateRoom;
    if (c.stateDue) return;
    c.out += state_;
    Flush(c);
  }

  // While output waits for room the door's wait wakes when the client can
  // take more.
  void WatchWritable(Client& c, bool watch) {
    if (c.fd < 0 || watch == c.watchingWritable) return;
    epoll_event ev{};
    ev.events = EPOLLIN | (watch ? EPOLLOUT : 0u);
    ev.data.fd = c.fd;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
    c.watchingWritable = watch;
  }

  // Typed-ahead keys beyond the bound are dropped; an extended key as a
  // whole.
  void Keys(std::string_view keys) {
    if (keys_.size() + keys.size() > kMaxKeys) return;
    for (char k : keys) keys_.push_back(static_cast<uint8_t>(k));
  }

  // watch, and a watcher's screen on|off and state; the keyboard's
  // commands; anything else is ignored.
  void Command(Client& c, std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line == "watch") {
      if (c.role == Client::Role::kKeyboard) shift_ = {};
      c.role = Client::Role::kWatcher;
      c.screen = false;
      QueueState(c);
      return;
    }
    if (c.role == Client::Role::kWatcher) {
      if (line == "screen on" && !c.screen) {
        c.screen = true;
        c.hasFrame = false;
      } else if (line == "screen off") {
        c.screen = false;
      } else if (line == "state") {
        QueueState(c);
      }
      return;
    }
    if (!IsKeyboardCommand(line)) return;
    if (c.role == Client::Role::kNew) TakeKeyboard(c);
    KeyboardCommand(line);
  }

  // key <n> | ext <scan> | text <utf-8> | shift <left> <right> <scroll> | in <hex>
  void KeyboardCommand(std::string_view line) {
    if (line.starts_with("in ")) {
      Typed(line.substr(3));
      return;
    }
    if (line.starts_with("text ")) {
      // A 0 key announces a scan code, so a NUL in the text is no key.
      for (char c : core::Utf8ToCp437(line.substr(5)))
        if (c != 0) Keys(std::string_view(&c, 1));
      return;
    }
    size_t space = line.find(' ');
    std::string_view word = line.substr(0, space), rest = line.substr(space + 1);
    int a, b, c;
    if (word == "key" && TakeNumber(rest, 0, 255, a) && rest.empty()) {
      Keys(std::string(1, static_cast<char>(a)));
    } else if (word == "ext" && TakeNumber(rest, 0, 255, a) && rest.empty()) {
      Keys(std::string{'\0', static_cast<char>(a)});
    } else if (word == "shift" && TakeNumber(rest, 0, 1, a) && TakeNumber(rest, 0, 1, b) &&
               TakeNumber(rest, 0, 1, c) && rest.empty()) {
      shift_.leftShift = a;
      shift_.rightShift = b;
      shift_.scrollLock = c;
    }
  }

  int epoll_;
  std::optional<ListeningSocket> listening_;
  std::vector<std::unique_ptr<Client>> clients_;
  bool closed_ = false;
  uint64_t inputLooks_ = 0;
  ScreenGrid grid_;               // the screen at the last Show
  uint64_t gridVersion_ = 0;
  bool haveGrid_ = false;
  std::string state_;             // the last state line
  std::deque<uint8_t> keys_;
  ShiftFlags shift_;
  bool passthrough_ = false;
  int passthroughFd_ = -1;        // the keyboard client it began with
  std::string typed_;  // for the program of the passthrough
  Passthrough peer_{*this};
};

// station:DIR: the socket is DIR/node<N>.sock, made once the node is known.
class StationConsole : public SocketConsole {
 public:
  StationConsole(int epollFd, std::string directory, mode_t mode)
      : SocketConsole(epollFd), directory_(std::move(directory)), mode_(mode) {}

  core::Result<void> OpenForNode(unsigned node) override {
    const std::string path = directory_ + "/node" + std::to_string(node) + ".sock";
    core::Result<ListeningSocket> listening = ListenAt(path, mode_);
    if (!listening) {
      const std::string error = "console socket " + path + ": " + listening.error();
      std::fprintf(stderr, "kalvor: %s\n", error.c_str());
      return core::Fail(error);
    }
    Listen(std::move(*listening));
    return {};
  }

 private:
  std::string directory_;
  mode_t mode_;
};

}  // namespace

MadeConsole MakeSocketConsole(const std::string& path) {
  int epollFd = epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0) return core::Fail("console socket " + path + ": no epoll");
  // A door that still listens there keeps its socket: a second door given
  // the same path must not take the first one's sysop away.
  core::Result<ListeningSocket> listening = ListenAt(path, 0600);
  if (!listening) {
    close(epollFd);
    return core::Fail("console socket " + path + ": " + listening.error());
  }
  auto console = std::make_unique<SocketConsole>(epollFd);
  console->Listen(std::move(*listening));
  return std::unique_ptr<LocalConsole>(std::move(console));
}

MadeConsole MakeStationConsole(const std::string& directory) {
  core::Result<mode_t> mode = StationSocketMode(directory);
  int epollFd = mode ? epoll_create1(EPOLL_CLOEXEC) : -1;
  if (epollFd < 0) return core::Fail("station directory " + directory + ": " + (mode ? "no epoll" : mode.error()));
  return std::unique_ptr<LocalConsole>(std::make_unique<StationConsole>(epollFd, directory, *mode));
}

}  // namespace platform
