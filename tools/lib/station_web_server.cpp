/*
 * Serves the page over HTTP and relays between browser WebSockets and the nodes' console sockets,
 * on one thread that runs the io_context. An accepted connection becomes an HttpRequest, which
 * checks the token and then answers once or hands its socket to a WebSession. Attaching a session
 * creates a NodeBridge, whose callback makes the session take the newest screen; Pump then sends
 * one message at a time. Once the thread runs, the node list and the sessions are touched only by
 * its handlers, so they need no lock: other threads come in through asio::post.
 */
#include "lib/station_web_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "lib/station_web_commands.h"
#include "lib/station_web_page.h"
#include "platform/local_console/console_frame.h"

namespace tools {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

constexpr size_t kMaxHeader = 8192;
constexpr size_t kMaxMessage = 4096;         // one message from the page
constexpr size_t kMaxSessions = 16;          // pages open at once
constexpr size_t kMaxPending = 64;           // HTTP requests being read
constexpr size_t kMaxToNode = 64 * 1024;     // commands waiting for the door
constexpr size_t kMaxProgramOutput = 256 * 1024;
constexpr size_t kMaxNotices = 64;
constexpr double kCommandsPerSecond = 100, kCommandBurst = 400;
constexpr auto kRequestTime = std::chrono::seconds(10);

}  // namespace

class WebSession;

struct StationWebServer::Impl {
  size_t pending = 0;  // before io: the requests its handlers hold count down
  asio::io_context io;
  tcp::acceptor acceptor{io};
  WebOptions options;
  std::string token;
  WebLog log;
  std::vector<WebNode> nodes;
  // Starts as the message for an empty list, so a page that opens before the first SetNodes still
  // gets a valid one.
  std::string nodesMessage = NodesMessage({});
  // Weak, because a session is kept alive by its own pending handlers and ends with the last of
  // them.
  std::vector<std::weak_ptr<WebSession>> sessions;
  unsigned short port = 0;
  std::thread thread;

  void Accept();
  [[nodiscard]] size_t LiveSessions();
  void Log(const std::string& line) {
    if (log) log(line);
  }
  // The pointer is good only until SetNodes replaces the vector, so use it within the same
  // handler.
  const WebNode* Node(std::string_view label) const {
    for (const WebNode& n : nodes)
      if (n.label == label) return &n;
    return nullptr;
  }
};

namespace {

using Impl = StationWebServer::Impl;

std::string Remote(const tcp::socket& socket) {
  boost::system::error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  return ec ? "?" : endpoint.address().to_string();
}

// One node's console socket, as a keyboard client: reads the door's frames
// and writes the page's commands, a bounded amount waiting.
class NodeBridge : public std::enable_shared_from_this<NodeBridge> {
 public:
  NodeBridge(asio::io_context& io, std::function<void()> changed) : socket_(io), changed_(std::move(changed)) {}

  void Connect(const std::string& path, const std::string& first) {
    // Not connected yet, so this only queues the text; the connect handler's Write sends it.
    Send(first);
    socket_.async_connect(local::endpoint(path), [self = shared_from_this()](boost::system::error_code ec) {
      // After Close the pending handlers still run, and must not report an end to a session that
      // has already let go.
      if (self->closed_) return;
      if (ec) return self->End("cannot connect: " + ec.message());
      self->connected_ = true;
      self->Read();
      self->Write();
    });
  }
  void Send(const std::string& line) {
    // Counts the text still waiting, not the write in progress. A line goes in whole or not at
    // all: with 65,530 bytes waiting, 6 more fit and 7 are dropped, so the door never gets half a
    // command.
    if (closed_ || toNode_.size() + line.size() > kMaxToNode) return;  // the door is not reading: dropped
    toNode_ += line;
    Write();
  }
  void Close() {
    closed_ = true;
    boost::system::error_code ec;
    socket_.close(ec);
  }

  platform::FrameReader reader;
  bool ended = false;
  std::string endReason;

 private:
  void Read() {
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](boost::system::error_code ec, size_t n) {
      if (self->closed_) return;
      if (ec) return self->End(ec == asio::error::eof ? "the door closed the console" : ec.message());
      self->reader.Feed(std::string_view(self->buffer_.data(), n));
      if (self->reader.Bye()) return self->End("the door ended");
      self->changed_();
      self->Read();
    });
  }
  void Write() {
    // One write at a time, as async_write requires. Lines that arrive meanwhile gather in toNode_
    // and go out together when the handler calls Write again; writingText_ must stay untouched
    // until then.
    if (!connected_ || writing_ || toNode_.empty()) return;
    writing_ = true;
    writingText_ = std::exchange(toNode_, {});
    asio::async_write(socket_, asio::buffer(writingText_), [self = shared_from_this()](boost::system::error_code ec, size_t) {
      self->writing_ = false;
      if (self->closed_) return;
      if (ec) return self->End(ec.message());
      self->Write();
    });
  }
  // The reason is set before changed_ runs, because the session's NodeChanged reads it there and
  // drops its pointer to this bridge. The calling handler's self keeps the object alive until End
  // returns.
  void End(std::string reason) {
    ended = true;
    endReason = std::move(reason);
    Close();
    changed_();
  }

  local::socket socket_;
  std::function<void()> changed_;
  std::array<char, 65536> buffer_{};
  std::string toNode_, writingText_;
  bool connected_ = false, writing_ = false, closed_ = false;
};

}  // namespace

// One page's WebSocket: the node list, and the node it is attached to.
class WebSession : public std::enable_shared_from_this<WebSession> {
 public:
  WebSession(tcp::socket&& socket, Impl& server) : ws_(std::move(socket)), server_(server) {}

  void Accept(http::request<http::empty_body> request) {
    // Pings keep an idle page's connection open through a proxy.
    websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeout.idle_timeout = std::chrono::seconds(60);
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.read_message_max(kMaxMessage);
    ws_.text(true);
    ws_.async_accept(request, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return;
      // Until the handshake is done Pump sends nothing. A node list that changes earlier only sets
      // nodesDirty_.
      self->open_ = true;
      self->Notice(HelloMessage(self->server_.options.shellAllowed));
      self->Notice(GlyphsMessage());
      self->NodesChanged();
      self->Read();
    });
  }
  void NodesChanged() {
    // A flag, not a queue: three changes during one slow write give one message with the latest
    // list.
    nodesDirty_ = true;
    Pump();
  }
  void Close() {
    Detach("");
    boost::system::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  void Read() {
    ws_.async_read(in_, [self = shared_from_this()](boost::system::error_code ec, size_t) {
      if (ec) return self->Detach("");  // closed, broken or too big: the page is gone
      // A copy, since consume gives up the bytes that the lines below would point into.
      const std::string text = beast::buffers_to_string(self->in_.data());
      self->in_.consume(self->in_.size());
      std::string_view rest(text);
      while (!rest.empty()) {
        const size_t end = rest.find('\n');
        self->Command(rest.substr(0, end));
        // Without the npos case a last line with no newline would loop forever: npos + 1 wraps to
        // 0 and the same text would come back.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
      self->Read();
    });
  }

  // A flood is cut to kCommandsPerSecond; what is beyond is dropped.
  bool Allowed() {
    const auto now = std::chrono::steady_clock::now();
    // The allowance starts at 400, refills by 100 a second and never exceeds 400. Once it is used
    // up, a pause of 250 ms allows 25 more commands. Fractions stay in bucket_, so moving
    // refilled_ on a refused command loses no time.
    bucket_ = std::min(kCommandBurst, bucket_ + std::chrono::duration<double>(now - refilled_).count() * kCommandsPerSecond);
    refilled_ = now;
    if (bucket_ < 1) return false;
    bucket_ -= 1;
    return true;
  }

  void Command(std::string_view line) {
    // Empty lines are skipped before Allowed, so they use up no allowance.
    if (line.empty() || !Allowed()) return;
    WebCommand command = ParseWebCommand(line, server_.options.shellAllowed);
    switch (command.kind) {
      case WebCommandKind::kForNode:
        if (bridge_) bridge_->Send(command.consoleLine);
        break;
      case WebCommandKind::kAttach:
      case WebCommandKind::kAnswer:
        Attach(command.node, command.kind == WebCommandKind::kAnswer);
        break;
      case WebCommandKind::kDetach:
        Detach("detached");
        break;
      case WebCommandKind::kRefusedShell:
        server_.Log("web: the sysop's shell refused on node " + attached_ + " (no --web-shell)");
        Notice("refused The sysop's shell is not allowed from the web.");
        break;
      case WebCommandKind::kDropped:
        break;
    }
  }

  void Attach(const std::string& label, bool answer) {
    const WebNode* node = server_.Node(label);
    // Checked before Detach, so an unknown label leaves the present attachment as it is.
    if (!node) return Notice("refused There is no node " + label + ".");
    Detach("");
    attached_ = label;
    // With sent_ empty the new node's first screen goes out whole, not as changes against the
    // previous node's screen.
    sent_.reset();
    grid_.reset();
    programOutput_.clear();
    passthrough_ = passthroughShown_ = false;
    // The session owns the bridge and the bridge owns this callback, so a strong pointer here
    // would make a cycle.
    std::weak_ptr<WebSession> weak = weak_from_this();
    bridge_ = std::make_shared<NodeBridge>(server_.io, [weak] {
      if (auto self = weak.lock()) self->NodeChanged();
    });
    // Enter answers a ringing page as at the node's own console.
    bridge_->Connect(node->socketPath, answer && node->ringing ? "key 13\n" : "");
    // The connection is still being made, so this is queued ahead of the node's first screen or a
    // failure to connect.
    Notice("attached " + label);
  }

  // Does nothing when not attached, so each path that ends a session may call it. An empty reason
  // tells the page nothing, as when switching nodes. The notice is built before attached_ is
  // cleared, as it needs the label.
  void Detach(const std::string& why) {
    if (!bridge_) return;
    bridge_->Close();
    bridge_.reset();
    if (!why.empty() && open_) Notice("detached " + attached_ + " " + why);
    attached_.clear();
  }

  void NodeChanged() {
    if (!bridge_) return;
    platform::ScreenGrid frame;
    if (bridge_->reader.TakeFrame(frame)) grid_ = std::move(frame);
    std::string output = bridge_->reader.TakePassthroughOutput();
    // Output is taken from the reader even when the shell is not allowed, and then thrown away. A
    // piece that would pass 256 KiB is dropped whole: with 250 KiB waiting, 6 KiB still fit and 10
    // do not.
    if (server_.options.shellAllowed && programOutput_.size() + output.size() <= kMaxProgramOutput)
      programOutput_ += output;
    passthrough_ = bridge_->reader.Passthrough();
    // Comes after the frame is taken, so the door's last screen still reaches the page. ValidUtf8
    // returns its own string, which outlives the bridge that Detach releases.
    if (bridge_->ended) Detach(ValidUtf8(bridge_->endReason));
    Pump();
  }

  void Notice(std::string text) {
    if (notices_.size() < kMaxNotices) notices_.push_back(std::move(text));
    Pump();
  }

  // The next message for the page, newest state only: a page that reads
  // slowly gets the screen as it is now, never a queue of old ones.
  std::optional<std::string> NextMessage() {
    // One message per call, in a fixed order: notices, node list, passthrough switch, program
    // output, screen. So "passthrough on" goes out before the output that belongs to it.
    if (!notices_.empty()) {
      std::string text = std::move(notices_.front());
      notices_.pop_front();
      return text;
    }
    if (nodesDirty_) {
      nodesDirty_ = false;
      return server_.nodesMessage;
    }
    if (passthrough_ != passthroughShown_) {
      passthroughShown_ = passthrough_;
      return std::string(passthrough_ ? "passthrough on" : "passthrough off");
    }
    if (!programOutput_.empty()) return platform::PassthroughLines("out", std::exchange(programOutput_, {}));
    if (!grid_ || (sent_ && *sent_ == *grid_)) return std::nullopt;
    // Changes only make sense against a screen of the same size. The first screen, or one that
    // goes from 25 to 50 rows, is sent whole.
    std::string text = sent_ && sent_->columns == grid_->columns && sent_->rows == grid_->rows
                           ? UpdateText(*sent_, *grid_)
                           : FrameText(*grid_);
    sent_ = grid_;
    return text;
  }

  void Pump() {
    // A WebSocket stream takes one write at a time. The write's handler calls Pump again, so
    // whatever became due meanwhile follows without another event, and outgoing_ holds the bytes
    // until then.
    if (!open_ || writing_) return;
    auto next = NextMessage();
    if (!next) return;
    writing_ = true;
    outgoing_ = std::move(*next);
    ws_.async_write(asio::buffer(outgoing_), [self = shared_from_this()](boost::system::error_code ec, size_t) {
      self->writing_ = false;
      if (ec) {
        self->open_ = false;
        return self->Detach("");
      }
      self->Pump();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  Impl& server_;
  beast::flat_buffer in_;
  bool open_ = false, writing_ = false;
  std::string outgoing_;
  std::deque<std::string> notices_;
  bool nodesDirty_ = false;
  double bucket_ = kCommandBurst;
  std::chrono::steady_clock::time_point refilled_ = std::chrono::steady_clock::now();
  std::shared_ptr<NodeBridge> bridge_;
  std::string attached_;  // the node's label
  std::optional<platform::ScreenGrid> grid_, sent_;  // the door's screen; what the page has
  bool passthrough_ = false, passthroughShown_ = false;
  std::string programOutput_;
};

namespace {

// One HTTP request: the page, the WebSocket's upgrade, or a refusal.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  // Counts from here to the destructor, thus until the last handler lets go. After an upgrade the
  // request ends and only the session remains.
  HttpRequest(tcp::socket&& socket, Impl& server) : stream_(std::move(socket)), server_(server) { ++server_.pending; }
  ~HttpRequest() { --server_.pending; }

  void Start() {
    parser_.header_limit(kMaxHeader);
    parser_.body_limit(0);
    // Set once, so reading the request and writing the answer share these ten seconds. When
    // reading fails, no answer is sent and the connection closes with this object.
    stream_.expires_after(kRequestTime);
    http::async_read(stream_, buffer_, parser_, [self = shared_from_this()](boost::system::error_code ec, size_t) {
      if (!ec) self->Answer();
    });
  }

 private:
  void Answer() {
    const auto& request = parser_.get();
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = TargetPath(target);
    // Checked before path and method, so without the token every request gets the same 403. The
    // client chooses the bytes of the path, hence ValidUtf8 for the log.
    if (!TargetHasToken(target, server_.token)) {
      server_.Log("web: refused " + Remote(stream_.socket()) + " " + std::string(request.method_string()) + " " +
                  ValidUtf8(path) + ": no or wrong token");
      return Respond(http::status::forbidden, "text/plain; charset=utf-8", "403 Forbidden\n");
    }
    if (websocket::is_upgrade(request)) {
      if (path != "/ws") return Respond(http::status::not_found, "text/plain; charset=utf-8", "404 Not Found\n");
      if (server_.LiveSessions() >= kMaxSessions)
        return Respond(http::status::service_unavailable, "text/plain; charset=utf-8", "503 Too many pages open\n");
      // The HTTP time limit must not cut off a long-lived page; the WebSocket has its own
      // timeouts.
      stream_.expires_never();
      auto session = std::make_shared<WebSession>(stream_.release_socket(), server_);
      server_.sessions.push_back(session);
      session->Accept(parser_.release());
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head)
      return Respond(http::status::method_not_allowed, "text/plain; charset=utf-8", "405 Method Not Allowed\n");
    if (path != "/") return Respond(http::status::not_found, "text/plain; charset=utf-8", "404 Not Found\n");
    Respond(http::status::ok, "text/html; charset=utf-8", std::string(StationWebPage()),
            request.method() == http::verb::head);
  }

  void Respond(http::status status, const char* type, std::string body, bool headOnly = false) {
    response_.result(status);
    response_.version(11);
    response_.set(http::field::server, "kvstation");
    response_.set(http::field::content_type, type);
    response_.set(http::field::cache_control, "no-store");
    // The token is in the page's address: it must not leave in a Referer.
    response_.set("Referrer-Policy", "no-referrer");
    response_.set("X-Content-Type-Options", "nosniff");
    response_.set("X-Frame-Options", "DENY");
    // The page's script and style are inline, so both must be allowed here, and connect-src 'self'
    // is for its WebSocket.
    response_.set("Content-Security-Policy",
                  "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
                  "img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    response_.keep_alive(false);
    response_.body() = headOnly ? std::string() : std::move(body);
    response_.prepare_payload();
    // Must follow prepare_payload, which sets the length from the empty body; HEAD has to give the
    // length that GET would.
    if (headOnly) response_.content_length(StationWebPage().size());
    http::async_write(stream_, response_, [self = shared_from_this()](boost::system::error_code, size_t) {
      boost::system::error_code ec;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    });
  }

  beast::tcp_stream stream_;
  Impl& server_;
  beast::flat_buffer buffer_{kMaxHeader};
  http::request_parser<http::empty_body> parser_;
  http::response<http::string_body> response_;
};

}  // namespace

size_t Impl::LiveSessions() {
  // Sweeping first frees the places of closed pages, so only live ones count towards kMaxSessions.
  std::erase_if(sessions, [](const std::weak_ptr<WebSession>& s) { return s.expired(); });
  return sessions.size();
}

void Impl::Accept() {
  acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    // The destructor has closed the acceptor: returning without another Accept ends the chain.
    if (!acceptor.is_open()) return;
    // Beyond the limit the socket is simply destroyed, which closes the connection, and accepting
    // goes on.
    if (!ec && pending < kMaxPending) {
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<HttpRequest>(std::move(socket), *this)->Start();
    }
    Accept();
  });
}

StationWebServer::StationWebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<StationWebServer> StationWebServer::Start(const WebOptions& options, std::string token, WebLog log,
                                                          std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->token = std::move(token);
  impl->log = std::move(log);
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address(options.address, ec), options.port);
  // Each step runs only if those before it succeeded, so ec keeps the first failure for the
  // message.
  if (!ec) impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "--web=" + options.address + ":" + std::to_string(options.port) + ": " + ec.message();
    return nullptr;
  }
  // Asked from the socket, because with port 0 the system picks a free one.
  impl->port = impl->acceptor.local_endpoint().port();
  // Must come before the thread starts: run() returns at once when the io_context has no work.
  impl->Accept();
  // Moving the unique_ptr below leaves the Impl where it is, so this pointer stays good until the
  // destructor has joined the thread.
  Impl* running = impl.get();
  impl->thread = std::thread([running] { running->io.run(); });
  return std::unique_ptr<StationWebServer>(new StationWebServer(std::move(impl)));
}

StationWebServer::~StationWebServer() {
  asio::post(impl_->io, [impl = impl_.get()] {
    boost::system::error_code ec;
    impl->acceptor.close(ec);
    for (auto& weak : impl->sessions)
      if (auto session = weak.lock()) session->Close();
    // Ends run() without waiting for the cancelled handlers. Those left are destroyed with io,
    // after the join, and release the sessions and requests they hold.
    impl->io.stop();
  });
  impl_->thread.join();
}

// Set before the thread starts and not changed later, so it can be read without a lock.
unsigned short StationWebServer::Port() const { return impl_->port; }

void StationWebServer::SetNodes(std::vector<WebNode> nodes) {
  asio::post(impl_->io, [impl = impl_.get(), nodes = std::move(nodes)]() mutable {
    // Replaced even when the message turns out the same, so Attach looks in the newest list; only
    // a changed message wakes the pages.
    impl->nodes = std::move(nodes);
    std::string message = NodesMessage(impl->nodes);
    if (message == impl->nodesMessage) return;
    impl->nodesMessage = std::move(message);
    for (auto& weak : impl->sessions)
      if (auto session = weak.lock()) session->NodesChanged();
  });
}

}  // namespace tools
