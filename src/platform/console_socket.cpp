#include "platform/console_socket.h"

// The sysop's console on a Unix stream socket (docs/console-socket.md): one
// client at a time receives the screen as text frames and sends keys and
// shift flags as command lines. Everything is non-blocking and serviced when
// the door polls; PollFd is an epoll descriptor over the listening socket and
// the client, so the door's idle wait wakes for either.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>

#include "platform/console_frame.h"
#include "platform/cp437.h"
#include "platform/program_relay.h"

namespace {

constexpr size_t kMaxLine = 4096;   // a longer command is dropped
constexpr size_t kMaxKeys = 4096;   // typed ahead; more is dropped
constexpr int kByeWaitMs = 1000;    // for the last frame at the end
constexpr int kFrameIntervalMs = 20; // at most 50 frames a second
constexpr size_t kMaxPassthroughInput = 64 * 1024;  // typed for a program, not yet taken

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

class SocketConsole : public LocalConsole {
  // The client's end of a program's terminal while a passthrough runs.
  class Passthrough : public RelayPeer {
   public:
    explicit Passthrough(SocketConsole& console) : console_(console) {}
    int InputFd() const override { return console_.client_; }
    int OutputFd() const override { return console_.client_; }
    std::size_t Take(char* buffer, std::size_t max) override { return console_.TakeTyped(buffer, max); }
    void Put(std::string_view bytes) override { console_.out_ += PassthroughLines("out", bytes); }
    void Push() override { console_.Flush(); }
    std::size_t Pending() const override { return console_.out_.size(); }
    bool Gone() override { return console_.client_ < 0; }

   private:
    SocketConsole& console_;
  };

 public:
  SocketConsole(std::string path, int listenFd, int epollFd, const struct stat& bound)
      : path_(std::move(path)), listen_(listenFd), epoll_(epollFd), device_(bound.st_dev), inode_(bound.st_ino) {}
  ~SocketConsole() override { Restore(); }

  // Copies the cells that changed; the frame text is made only when the
  // client can take one, so a screen that changes at every poll costs one
  // frame per interval. A screen that did not change costs no system call
  // unless a frame is on its way; a new client is let in at the next change
  // or when the door asks for keys.
  void Show(const TextScreen& screen) override {
    if (closed_) return;
    if (haveGrid_ && screen.Version() == gridVersion_) return SendFrame();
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
  uint64_t InputLooks() const override { return inputLooks_; }

  // A program for the sysop runs on a pseudo-terminal whose bytes go to the
  // client as they are; frames stop until the passthrough ends.
  ProgramTerminal ProgramTerminalKind() const override { return ProgramTerminal::kPassthrough; }

  RelayPeer* BeginPassthrough() override {
    Service();
    if (client_ < 0) return nullptr;
    passthrough_ = true;
    typed_.clear();
    out_ += "passthrough on\n";
    Flush();
    return &peer_;
  }

  void EndPassthrough() override {
    if (!passthrough_) return;
    passthrough_ = false;
    typed_.clear();
    if (client_ >= 0) out_ += "passthrough off\n";
    clientHasFrame_ = false;  // the whole screen again
    SendFrame();
  }

  // A frame the throttle held back is due when its interval is over.
  int MillisecondsToDeadline() override {
    if (!FrameWaiting()) return -1;
    auto since = std::chrono::steady_clock::now() - lastFrame_;
    auto left = std::chrono::milliseconds(kFrameIntervalMs) - std::chrono::duration_cast<std::chrono::milliseconds>(since);
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }

  // The last frame and "bye", given a moment to leave; then the socket goes.
  void Restore() override {
    if (closed_) return;
    Accept();  // a client that connected while the door did not poll
    closed_ = true;
    if (client_ >= 0) {
      if (haveGrid_) out_ += FrameText(grid_);
      out_ += "bye\n";
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kByeWaitMs);
      while (client_ >= 0 && !out_.empty()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{client_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
        Flush();
      }
      DropClient();
    }
    close(listen_);
    close(epoll_);
    struct stat now;
    if (lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) unlink(path_.c_str());
  }

 private:
  // One epoll look tells whether a client knocks or sent anything, so a
  // poll that finds nothing costs a single system call.
  void Service() {
    if (closed_) return;
    epoll_event ready[2];
    ++inputLooks_;
    if (epoll_wait(epoll_, ready, 2, 0) > 0) {
      Accept();
      ReadClient();  // a new client's first commands too
    }
    SendFrame();
  }

  // The client has its frame and the screen changed since.
  bool FrameWaiting() const {
    return client_ >= 0 && !passthrough_ && haveGrid_ && out_.empty() && (!clientHasFrame_ || gridVersion_ != frameVersion_);
  }

  // A client that has not taken the last frame yet gets the newest one
  // later instead of a growing queue.
  void SendFrame() {
    if (FrameWaiting()) {
      auto now = std::chrono::steady_clock::now();
      if (!clientHasFrame_ || now - lastFrame_ >= std::chrono::milliseconds(kFrameIntervalMs)) {
        // A client that has the screen gets what changed since.
        const bool sameSize = sentGrid_.columns == grid_.columns && sentGrid_.rows == grid_.rows;
        out_ = clientHasFrame_ && sameSize ? UpdateText(sentGrid_, grid_) : FrameText(grid_);
        sentGrid_ = grid_;
        frameVersion_ = gridVersion_;
        clientHasFrame_ = true;
        lastFrame_ = now;
      }
    }
    Flush();
  }

  // A new client replaces the old one.
  void Accept() {
    for (;;) {
      int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      DropClient();
      client_ = fd;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
      watchingWritable_ = false;
      clientHasFrame_ = false;
    }
  }

  void DropClient() {
    if (client_ < 0) return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, client_, nullptr);
    close(client_);
    client_ = -1;
    line_.clear();
    overflow_ = false;
    out_.clear();
    shift_ = {};  // keys held by a client that left are released
  }

  // What the client typed for the program; the client is read only while
  // there is room for more.
  std::size_t TakeTyped(char* buffer, std::size_t max) {
    if (typed_.size() < kMaxPassthroughInput) ReadClient();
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

  void ReadClient() {
    char buffer[4096];
    while (client_ >= 0) {
      ssize_t n = recv(client_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) {
        DropClient();
        return;
      }
      for (ssize_t i = 0; i < n; ++i) {
        char c = buffer[i];
        if (c == '\n') {
          if (!overflow_) Command(line_);
          line_.clear();
          overflow_ = false;
        } else if (line_.size() < kMaxLine) {
          line_.push_back(c);
        } else {
          overflow_ = true;
        }
      }
    }
  }

  void Flush() {
    while (client_ >= 0 && !out_.empty()) {
      ssize_t n = send(client_, out_.data(), out_.size(), MSG_NOSIGNAL);
      if (n > 0) {
        out_.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else {
        DropClient();
      }
    }
    WatchWritable(!out_.empty());
  }

  // While a frame waits for room the door's wait wakes when the client can
  // take more.
  void WatchWritable(bool watch) {
    if (client_ < 0 || watch == watchingWritable_) return;
    epoll_event ev{};
    ev.events = EPOLLIN | (watch ? EPOLLOUT : 0u);
    ev.data.fd = client_;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, client_, &ev);
    watchingWritable_ = watch;
  }

  // Typed-ahead keys beyond the bound are dropped; an extended key as a
  // whole.
  void Keys(std::string_view keys) {
    if (keys_.size() + keys.size() > kMaxKeys) return;
    for (char k : keys) keys_.push_back(static_cast<uint8_t>(k));
  }

  // key <n> | ext <scan> | text <utf-8> | shift <left> <right> <scroll>;
  // anything else is ignored.
  void Command(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("in ")) {
      Typed(line.substr(3));
      return;
    }
    if (line.starts_with("text ")) {
      // A 0 key announces a scan code, so a NUL in the text is no key.
      for (char c : Utf8ToCp437(line.substr(5)))
        if (c != 0) Keys(std::string_view(&c, 1));
      return;
    }
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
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

  std::string path_;
  int listen_, epoll_;
  dev_t device_;
  ino_t inode_;
  int client_ = -1;
  bool closed_ = false;
  std::string line_;
  bool overflow_ = false;
  std::string out_;
  bool watchingWritable_ = false;
  uint64_t inputLooks_ = 0;
  ScreenGrid grid_;               // the screen at the last Show
  uint64_t gridVersion_ = 0;
  bool haveGrid_ = false;
  uint64_t frameVersion_ = 0;     // the screen's version in the last frame sent
  ScreenGrid sentGrid_;           // the screen as the client has it
  bool clientHasFrame_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
  std::deque<uint8_t> keys_;
  ShiftFlags shift_;
  bool passthrough_ = false;
  std::string typed_;  // for the program of the passthrough
  Passthrough peer_{*this};
};

}  // namespace

std::unique_ptr<LocalConsole> MakeSocketConsole(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<LocalConsole> {
    if (error) *error = "console socket " + path + ": " + why;
    return nullptr;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return fail("path empty or too long");
  std::memcpy(address.sun_path, path.data(), path.size());

  // A socket left by an earlier run is replaced; any other file is kept.
  struct stat old;
  if (lstat(path.c_str(), &old) == 0) {
    if (!S_ISSOCK(old.st_mode)) return fail("exists and is not a socket");
    unlink(path.c_str());
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  // Whoever connects drives the sysop's keyboard: owner only.
  mode_t mask = umask(077);
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(mask);
  struct stat made;
  int epollFd = -1;
  if (bound != 0 || listen(fd, 4) != 0 || lstat(path.c_str(), &made) != 0 ||
      (epollFd = epoll_create1(EPOLL_CLOEXEC)) < 0) {
    std::string why = std::strerror(errno);
    close(fd);
    return fail(why);
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
  return std::make_unique<SocketConsole>(path, fd, epollFd, made);
}
