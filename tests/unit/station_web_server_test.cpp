// The station's web server against the door's own console socket: a page
// with the token attaches to a node, sees its screen and types; without the
// token nothing is served; bad input from a page never holds the node.
#include <gtest/gtest.h>

#include <boost/asio/read_until.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "lib/station_web_server.h"
#include "platform/local_console/console_frame.h"
#include "platform/local_console/console_socket.h"
#include "core/text_screen.h"
#include "support/scratch_directory.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// What the tests need of an HTTP answer; policy is the Content-Security-Policy header, empty if
// there was none.
struct Reply {
  unsigned status = 0;
  std::string body;
  std::string policy;
};

// A page's WebSocket: what comes is read all the time and queued; the
// door's console is served while a test waits for it.
class Page {
 public:
  Page(unsigned short port, const std::string& target) {
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    // The handshake throws if the server answers with anything but an upgrade, which is how a test
    // sees a refused token.
    ws_.handshake("127.0.0.1", target);
    // Starts the first read; from then on each finished read starts the next, until an error ends
    // the chain.
    Read();
  }
  void Send(const std::string& text) { ws_.write(asio::buffer(text)); }
  // The next message, serving the console until it comes; empty after the
  // time or when the server closed the page.
  std::string Next(const std::function<void()>& serve, std::chrono::milliseconds time = 3000ms) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (messages_.empty() && !closed_ && std::chrono::steady_clock::now() < deadline) {
      // The page's read handlers run nowhere but here. Short slices of 2 ms take turns with the
      // door's console, because both are driven by the test's thread and each may be waiting for
      // the other.
      io_.run_for(2ms);
      if (serve) serve();
    }
    // The queue is looked at before the closed flag matters, so messages that came ahead of a
    // close are still handed out.
    if (messages_.empty()) return "";
    std::string m = std::move(messages_.front());
    messages_.pop_front();
    return m;
  }
  // Messages until one starts with the word; empty if none came.
  std::string Until(const std::string& start, const std::function<void()>& serve) {
    // Messages that do not match are thrown away, so a test must ask for them in the order they
    // come. Waiting for attached, for example, also uses up the node list sent earlier. The limit
    // of 500 keeps a stream of other messages from holding the test forever.
    for (int i = 0; i < 500; ++i) {
      std::string m = Next(serve);
      if (m.starts_with(start)) return m;
      if (m.empty()) return "";
    }
    return "";
  }
  bool Closed() const { return closed_; }

 private:
  void Read() {
    ws_.async_read(buffer_, [this](boost::system::error_code ec, size_t) {
      if (ec) {
        closed_ = true;
        return;
      }
      // The text is copied out before the buffer is emptied. A read appends to the buffer, so
      // without the consume the next message would begin with this one.
      messages_.push_back(beast::buffers_to_string(buffer_.data()));
      buffer_.consume(buffer_.size());
      Read();
    });
  }

  // Must stay ahead of ws_, which is built on it and has to be destroyed before it.
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_{io_};
  beast::flat_buffer buffer_;
  std::deque<std::string> messages_;
  bool closed_ = false;
};

// One blocking request on its own connection. It serves no console, so it suits answers that do
// not depend on the door.
Reply Get(unsigned short port, const std::string& target) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  return {response.result_int(), response.body(), std::string(response["Content-Security-Policy"])};
}

class StationWebServerTest : public ::testing::Test {
 protected:
  // Called by the tests and not from SetUp, because each chooses whether the shell is allowed.
  void Start(bool shellAllowed = false) {
    platform::MadeConsole made = platform::MakeSocketConsole(dir_.Path() + "/node2.sock");
    ASSERT_TRUE(made) << made.error();
    door_ = std::move(made).value();
    std::string error;
    tools::WebOptions options;
    options.enabled = true;
    options.shellAllowed = shellAllowed;
    // The server works on a thread of its own: Get() blocks the test's thread until the answer is
    // there. The log is therefore written and read under the mutex.
    server_ = tools::StationWebServer::Start(options, token_, [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_ += line + "\n";
    }, error);
    ASSERT_TRUE(server_) << error;
    // Node 2 must be known to the server before a page can attach to it.
    SetRinging(false);
  }
  void SetRinging(bool ringing) {
    // Hands over the complete list, here of one node, whose phase field agrees with the ringing
    // flag.
    server_->SetNodes({tools::WebNode{"2", dir_.Path() + "/node2.sock", ringing, {{"caller", "Ann Caller"}, {"phase", ringing ? "ringing" : "chat"}}}});
  }
  std::string Target(const std::string& path) const { return path + "?token=" + token_; }
  // The door's side, as its polling loop does it.
  void Serve() {
    // Show offers the current screen, then the waiting keys are drained into keys_, which grows
    // until a test clears it.
    door_->Show(screen_);
    while (door_->KeyAvailable()) keys_.push_back(static_cast<char>(door_->ReadKey()));
  }
  std::function<void()> Serving() {
    return [this] { Serve(); };
  }
  std::string Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  std::unique_ptr<Page> AttachedPage() {
    auto page = std::make_unique<Page>(server_->Port(), Target("/ws"));
    // The node list comes unasked once the page is connected and needs nothing from the door, so
    // no console is served. Attaching does involve the door, hence Serving() below.
    EXPECT_TRUE(page->Until("nodes", nullptr).find("\"node\":\"2\"") != std::string::npos);
    page->Send("attach 2");
    EXPECT_EQ(page->Until("attached", Serving()), "attached 2");
    return page;
  }

  ScratchDirectory dir_;
  std::string token_ = "test-token-0123456789";
  std::unique_ptr<platform::LocalConsole> door_;
  std::unique_ptr<tools::StationWebServer> server_;
  core::TextScreen screen_{80, 25};
  std::string keys_;
  std::mutex logMutex_;
  std::string log_;
};

TEST_F(StationWebServerTest, ServesThePageOnlyWithTheToken) {
  Start();
  const Reply page = Get(server_->Port(), Target("/"));
  EXPECT_EQ(page.status, 200u);
  EXPECT_NE(page.body.find("<title>Station</title>"), std::string::npos);
  EXPECT_NE(page.policy.find("default-src 'none'"), std::string::npos);
  // With the token an unknown path is 404, while below the same path without it is 403. The token
  // is checked first, so a stranger cannot find out which paths exist.
  EXPECT_EQ(Get(server_->Port(), Target("/elsewhere")).status, 404u);
  // Among these are the right token with its last character missing and with one too many.
  for (const std::string target : {"/", "/?token=", "/?token=wrong", "/ws?token=test-token-012345678",
                                   "/?token=test-token-0123456789x", "/elsewhere"}) {
    const Reply refused = Get(server_->Port(), target);
    EXPECT_EQ(refused.status, 403u) << target;
    EXPECT_EQ(refused.body.find("Station"), std::string::npos) << target;
  }
  EXPECT_THROW(Page(server_->Port(), "/ws?token=wrong"), boost::system::system_error);
  const std::string log = Log();
  EXPECT_NE(log.find("web: refused 127.0.0.1 GET /: no or wrong token"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /ws: no or wrong token"), std::string::npos) << log;
  EXPECT_EQ(log.find("wrong"), log.find("wrong token"));  // what was given is not logged
}

TEST_F(StationWebServerTest, APageAttachesSeesTheScreenAndTypes) {
  Start();
  screen_.SetAttribute(0x9E);  // blinking yellow on blue
  screen_.Write("Hello \xB0\xDB");
  auto page = AttachedPage();
  std::string frame = page->Until("screen", Serving());
  // The page must get the same text that the console's own frame function makes of the screen.
  EXPECT_EQ(frame, FrameText(platform::GridOf(screen_)));

  // Kept before the write, because an update is the difference between two screens and the test
  // has to work out the same one.
  platform::ScreenGrid before = platform::GridOf(screen_);
  screen_.GotoXY(1, 5);
  screen_.Write("Caller here");
  EXPECT_EQ(page->Until("update", Serving()), UpdateText(before, platform::GridOf(screen_)));

  // One message may carry several lines, and the last needs no newline. Three of the five lines
  // should reach the door.
  page->Send("key 13\next 46\ntext h\xC3\xA9\nkey 0\next 36");
  EXPECT_NE(page->Until("refused", Serving()).find("shell"), std::string::npos);
  for (int i = 0; i < 50 && keys_.size() < 5; ++i) page->Next(Serving(), 10ms);
  // key 13 gives one byte, ext 46 gives a zero and 0x2E, and the text gives h and 0x82, the code
  // page's \xE9: five bytes. The length is passed because the string contains a zero, which would
  // end it early.
  EXPECT_EQ(keys_, std::string("\r\0\x2Eh\x82", 5));  // neither key 0 nor Alt-J arrived
  EXPECT_NE(Log().find("shell refused on node 2"), std::string::npos);

  page->Send("detach");
  EXPECT_EQ(page->Until("detached", Serving()), "detached 2 detached");
}

TEST_F(StationWebServerTest, TheShellKeyPassesWhenAllowed) {
  Start(true);
  auto page = AttachedPage();
  page->Send("ext 36");
  for (int i = 0; i < 100 && keys_.size() < 2; ++i) page->Next(Serving(), 10ms);
  // An extended key arrives as a zero and then its code: 36 is 0x24.
  EXPECT_EQ(keys_, std::string("\0\x24", 2));
}

TEST_F(StationWebServerTest, AnsweringSendsEnterOnlyToARingingNode) {
  Start();
  auto page = std::make_unique<Page>(server_->Port(), Target("/ws"));
  page->Send("answer 2");
  EXPECT_EQ(page->Until("attached", Serving()), "attached 2");
  page->Until("screen", Serving());
  page->Send("detach");
  page->Until("detached", Serving());
  // The node was not ringing, so answer just attached. The door was served through the whole
  // visit, which gave a wrongly sent Enter its chance to show up.
  EXPECT_EQ(keys_, "");

  SetRinging(true);
  // The first list was used up while waiting for attached, so this one is the news sent to a page
  // that is already connected.
  EXPECT_NE(page->Until("nodes", Serving()).find("\"ringing\":true"), std::string::npos);
  page->Send("answer 2");
  page->Until("screen", Serving());
  for (int i = 0; i < 50 && keys_.empty(); ++i) page->Next(Serving(), 10ms);
  // One Enter and no more, since the whole string is compared.
  EXPECT_EQ(keys_, "\r");
  page->Send("attach 9");
  EXPECT_EQ(page->Until("refused", Serving()), "refused There is no node 9.");
}

TEST_F(StationWebServerTest, BadPagesAreDroppedAndNeverHoldTheNode) {
  Start();
  {  // a message beyond the bound closes that page
    auto page = AttachedPage();
    page->Send("text " + std::string(10000, 'x'));
    // No message starts with this word; the call simply reads until the page is closed or falls
    // silent.
    page->Until("never", Serving());
    EXPECT_TRUE(page->Closed());
  }
  {  // a flood is cut to what a sysop could type
    auto page = AttachedPage();
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += "key 65\n";
    // 400 lines of 7 characters are 2800, so the cut at 4000 takes nothing off and each message
    // stays under the bound tested above. Twenty of them ask for 8000 keys.
    for (int i = 0; i < 20; ++i) page->Send(lines.substr(0, 4000));
    for (int i = 0; i < 50; ++i) page->Next(Serving(), 10ms);
    // Of the 8000 keys a few hundred must get through, so ordinary typing ahead works, but fewer
    // than 1000 in this short time.
    EXPECT_GE(keys_.size(), 300u);
    EXPECT_LT(keys_.size(), 1000u);
    keys_.clear();
  }
  {  // broken WebSocket framing: the connection is closed
    // A bare socket, because the WebSocket library would not send a malformed frame. The handshake
    // is done properly first, so that the framing is the one thing wrong.
    asio::io_context io;
    tcp::socket raw(io);
    raw.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->Port()));
    const std::string upgrade = "GET " + Target("/ws") +
                                " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    asio::write(raw, asio::buffer(upgrade));
    std::string seen;
    boost::system::error_code ec;
    asio::read_until(raw, asio::dynamic_buffer(seen), "\r\n\r\n", ec);
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 101")) << seen;
    // An unmasked frame claiming 2^63 bytes, which a client must never send.
    asio::write(raw, asio::buffer(std::string("\x81\x7F\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF garbage", 18)));
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // A blocking read could wait past the deadline if the server sent nothing and kept the
    // connection open.
    raw.non_blocking(true);
    while (!ec && std::chrono::steady_clock::now() < deadline) {
      size_t n = raw.read_some(asio::buffer(buffer), ec);
      // No data yet is not the end: the error is cleared to keep the loop going, and any other
      // error, such as end of file, stops it.
      if (ec == asio::error::would_block) {
        ec = {};
        std::this_thread::sleep_for(5ms);
      }
      // Messages sent before the close, such as the node list, are collected as well, so the check
      // looks just at the end of the text.
      seen.append(buffer, n);
    }
    // The server's close frame: 1002, a protocol error.
    EXPECT_TRUE(seen.ends_with(std::string("\x88\x02\x03\xEA", 4))) << seen;
  }
  {  // a page that stops reading gets the newest screen, not a queue
    auto slow = AttachedPage();
    slow->Until("screen", Serving());
    // The slow page's Next() is not called any more, so what it is sent piles up unread while the
    // door goes on changing its screen 300 times.
    for (int i = 0; i < 300; ++i) {
      screen_.GotoXY(1, 1 + i % 25);
      screen_.Write("line " + std::to_string(i) + " of a busy screen, wider than before");
      door_->Show(screen_);
      std::this_thread::sleep_for(1ms);
      Serve();
    }
    auto other = AttachedPage();  // the node took no harm
    // The second page gets the complete current screen while the first still hangs there unread,
    // so one stuck page does not keep another from the node.
    EXPECT_EQ(other->Until("screen", Serving()), FrameText(platform::GridOf(screen_)));
  }
}

}  // namespace
