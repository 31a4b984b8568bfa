// The shared buffered link over real descriptors: socket pairs, a
// pseudo-terminal and loopback TCP.
#include "platform/line/link_fd.h"
#include "platform/line/utf8_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/link_backends.h"

namespace {

// Everything the peer can read within a short wait.
std::string ReadAvailable(int fd, int waitMs = 200) {
  std::string got;
  char buffer[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, got.empty() ? waitMs : 20) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Polls the link until `count` bytes were received (bounded).
std::string ReceiveBytes(platform::Link& link, std::size_t count) {
  std::string got;
  for (int tries = 0; tries < 2000 && got.size() < count; ++tries) {
    if (link.ByteWaiting()) got.push_back(static_cast<char>(link.Receive()));
    else usleep(500);
  }
  return got;
}

class SocketLinkTest : public ::testing::Test {
 protected:
  // `early`: what the caller has sent before the line opens.
  void Make(const std::string& suffix, const std::string& early = "") {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    WriteAll(fds_[1], early);
    link_ = platform::MakeLink("fd:" + std::to_string(fds_[0]) + suffix).value();
    ASSERT_TRUE(link_);
    ASSERT_TRUE(link_->Open());
  }
  void TearDown() override {
    link_.reset();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  platform::FdLink& Fd() { return dynamic_cast<platform::FdLink&>(*link_); }
  int peer() const { return fds_[1]; }
  void ClosePeer() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<platform::Link> link_;
};

TEST_F(SocketLinkTest, OutputWaitsForAFlushAPollOrAFullBuffer) {
  Make("");
  EXPECT_EQ(link_->PollFd(), fds_[0]);
  for (char c : std::string("held")) link_->Send(static_cast<uint8_t>(c));
  EXPECT_EQ(ReadAvailable(peer(), 20), "");
  link_->Flush();
  EXPECT_EQ(ReadAvailable(peer()), "held");

  link_->Send('p');
  EXPECT_FALSE(link_->ByteWaiting());  // a poll flushes first
  EXPECT_EQ(ReadAvailable(peer()), "p");

  uint64_t before = Fd().WriteCalls();
  for (std::size_t i = 0; i < platform::FdLink::kBufferSize - 1; ++i) link_->Send('x');
  EXPECT_EQ(Fd().WriteCalls(), before);
  link_->Send('x');
  EXPECT_EQ(Fd().WriteCalls(), before + 1);
  EXPECT_EQ(ReadAvailable(peer()).size(), platform::FdLink::kBufferSize);
}

TEST_F(SocketLinkTest, RawLinePassesEveryByte) {
  Make("");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  WriteAll(peer(), all);
  EXPECT_EQ(ReceiveBytes(*link_, 256), all);
  for (char c : all) link_->Send(static_cast<uint8_t>(c));
  link_->Flush();
  EXPECT_EQ(ReadAvailable(peer()), all);
}

TEST_F(SocketLinkTest, TelnetLineOffersNegotiatesAndEscapes) {
  Make(",telnet,cp437");
  EXPECT_EQ(ReadAvailable(peer()),
            std::string("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00", 15));
  WriteAll(peer(), std::string("\xFF\xFD\x18" "a\r\n" "\xFF\xFF" "b", 9));
  EXPECT_EQ(ReceiveBytes(*link_, 3), "a\r\xFF");
  EXPECT_EQ(ReceiveBytes(*link_, 1), "b");
  EXPECT_EQ(ReadAvailable(peer()), "\xFF\xFC\x18");  // refused terminal type
  link_->Send(0xFF);
  link_->Send('z');
  link_->Flush();
  EXPECT_EQ(ReadAvailable(peer()), "\xFF\xFFz");
}

// Only an ANSI caller is asked (a plain one would see the question as
// garbage); the answer is read while the door waits, never inside the link.
TEST_F(SocketLinkTest, TelnetCallerIsAskedWhetherItSpeaksUtf8) {
  struct Case {
    bool ansi;
    std::string answer;     // the caller's bytes before the line opens
    std::string boxCorner;  // what C9h becomes
    std::string typed;      // what the door receives
  };
  const Case cases[] = {
      {true, "k\x1b[1;2R\xc3\xa9", "\xE2\x95\x94", "k\x82"},  // UTF-8: keys before and after the report
      {true, "\x1b[1;3R\x82", "\xC9", "\x82"},               // each byte a column: code page 437
      {true, "", "\xC9", ""},                                // no answer within the second
      {false, "\x1b[1;2R", "\xC9", "\x1b[1;2R"},             // a plain caller is not asked
  };
  const std::string offer("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00", 15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Make(",telnet", c.answer);
    link_->SetCallerTerminal(c.ansi);
    EXPECT_EQ(ReadAvailable(peer()), offer + std::string(c.ansi ? platform::Utf8ProbeText() : ""));
    auto start = std::chrono::steady_clock::now();
    int waits = 0;
    for (int left; (left = link_->CharsetAnswerWait()) > 0; ++waits) {
      EXPECT_LE(left, 1000);
      pollfd readable{link_->PollFd(), POLLIN, 0};
      poll(&readable, 1, left);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.answer.empty() ? 1300 : 300));
    if (!c.ansi) {
      EXPECT_EQ(waits, 0);
    }
    EXPECT_EQ(ReceiveBytes(*link_, c.typed.size()), c.typed);
    link_->Send(0xC9);
    link_->Flush();
    EXPECT_EQ(ReadAvailable(peer()), c.boxCorner);
    TearDown();
    fds_[0] = fds_[1] = -1;
  }
}

TEST_F(SocketLinkTest, CallerHangingUpIsLostCarrier) {
  Make("");
  WriteAll(peer(), "last");
  ClosePeer();
  // Bytes that came before the hang-up are still read.
  EXPECT_EQ(ReceiveBytes(*link_, 4), "last");
  EXPECT_FALSE(link_->ByteWaiting());
  EXPECT_FALSE(link_->Carrier());
  link_->Send('x');  // goes nowhere, and stays lost
  link_->Flush();
  EXPECT_FALSE(link_->Carrier());
}

TEST_F(SocketLinkTest, WriteErrorIsLostCarrier) {
  Make("");
  ClosePeer();
  link_->Send('x');
  link_->Flush();
  EXPECT_FALSE(link_->Carrier());
}

TEST_F(SocketLinkTest, DropDtrShutsTheSocketDown) {
  Make("");
  link_->Send('!');
  link_->DropDtr();
  EXPECT_FALSE(link_->Carrier());
  EXPECT_EQ(ReadAvailable(peer()), "!");  // output goes out before the hang-up
  char b;
  EXPECT_EQ(read(peer(), &b, 1), 0);  // then the caller sees the end
}

// A BBS may hand over a non-blocking socket: a full socket buffer is waited
// on, nothing is lost.
TEST_F(SocketLinkTest, NonBlockingDescriptorLosesNothing) {
  Make("");
  fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
  int small = 4096;
  setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::size_t total = 1 << 20;
  std::size_t received = 0;
  std::thread reader([&] {
    char buffer[8192];
    ssize_t n;
    while (received < total && (n = read(peer(), buffer, sizeof buffer)) > 0)
      received += static_cast<std::size_t>(n);
  });
  for (std::size_t i = 0; i < total; ++i) link_->Send(static_cast<uint8_t>(i));
  for (int tries = 0; tries < 2000 && link_->PendingOutput() > 0; ++tries) {
    link_->Flush();
    usleep(1000);
  }
  reader.join();
  EXPECT_EQ(received, total);
  EXPECT_TRUE(link_->Carrier());
}

TEST(LinkOpenTest, NothingIsTouchedBeforeOpenAndAFailedOpenHasNoCarrier) {
  auto link = platform::MakeLink("serial:/nonexistent/ttyS9").value();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->PollFd(), -1);
  EXPECT_FALSE(link->Carrier());
  EXPECT_FALSE(link->ByteWaiting());
  EXPECT_FALSE(link->Open());
  EXPECT_FALSE(link->Carrier());
  link->Send('x');
  link->Flush();

  auto closed = platform::MakeLink("fd:999").value();
  ASSERT_TRUE(closed);
  EXPECT_FALSE(closed->Open());
  const auto nowhere = platform::MakeLink("nowhere");
  ASSERT_FALSE(nowhere);
  EXPECT_NE(nowhere.error(), "");
}

// fd:N takes only what a BBS hands over: a socket, or a terminal on a raw
// line; never a descriptor the door opened itself (all close-on-exec).
TEST(LinkOpenTest, HandedOverDescriptorIsChecked) {
  int pipeFds[2], own[2], master, slave;
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own), 0);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct Case {
    std::string where;
    bool opens;
    std::string error;
  } cases[] = {
      {"fd:" + std::to_string(pipeFds[0]), false, "is neither a socket nor a terminal"},
      {"fd:" + std::to_string(pipeFds[0]) + ",telnet", false, "is no socket"},
      {"fd:" + std::to_string(own[0]), false, "is one the door opened itself"},
      {"fd:" + std::to_string(slave) + ",telnet", false, "is no socket"},
      {"fd:999", false, "descriptor 999, is not open"},
      {"fd:" + std::to_string(slave), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto link = platform::MakeLink(c.where).value();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Open(), c.opens);
    if (!c.opens) {
      EXPECT_NE(link->OpenError().find(c.error), std::string::npos) << link->OpenError();
    }
  }
  const auto tooHigh = platform::MakeLink("fd:2147483648");
  ASSERT_FALSE(tooHigh);
  EXPECT_NE(tooHigh.error().find("no descriptor has that number"), std::string::npos) << tooHigh.error();
  for (int fd : {pipeFds[0], pipeFds[1], own[0], own[1], master, slave}) close(fd);
}

TEST(LinkOpenTest, DefaultLinkIsTheSerialPortOfTheDropFile) {
  // The device is chosen at Open(): a port index set after the link was made
  // counts. /dev/ttyS250 exists on no machine.
  unsigned port = 0;
  std::unique_ptr<platform::Link> link = platform::MakeDefaultLink([&port] { return platform::DefaultLineWhere(0, -1, port); });
  port = 250;
  EXPECT_FALSE(link->Open());
  EXPECT_NE(link->OpenError().find("/dev/ttyS250"), std::string::npos);
}

TEST(LinkOpenTest, DefaultLineFromTheDropFile) {
  struct Case {
    int commType, handle;
    unsigned port;
    std::string where;
  };
  const Case cases[] = {
      {2, 7, 0, "fd:7,telnet"}, {2, -1, 0, "stdio"}, {2, 0, 3, "stdio"},
      {2, 2, 0, "stdio"},       {1, 5, 1, "fd:5"},   {1, -1, 1, "serial:/dev/ttyS1"},
      {0, 9, 2, "serial:/dev/ttyS2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::DefaultLineWhere(c.commType, c.handle, c.port), c.where) << c.commType << " " << c.handle;
}

class PtyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  termios Settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  int master_ = -1, slave_ = -1;
};

// A pseudo-terminal as the caller's line would echo and cook the keys: the
// link puts it in raw mode and gives the settings back when it closes.
TEST_F(PtyLinkTest, TerminalLineIsRawWhileOpen) {
  termios before = Settings();
  ASSERT_TRUE(before.c_lflag & ECHO);
  speed_t speed = cfgetospeed(&before);
  {
    auto link = platform::MakeLink("fd:" + std::to_string(slave_)).value();
    ASSERT_TRUE(link->Open());
    termios raw = Settings();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));  // the caller's Ctrl-S is a key
    EXPECT_EQ(cfgetospeed(&raw), speed);

    WriteAll(master_, "k\r");
    EXPECT_EQ(ReceiveBytes(*link, 2), "k\r");  // no echo, CR not turned into LF
    EXPECT_EQ(ReadAvailable(master_, 20), "");
    link->Send('\n');
    link->Flush();
    EXPECT_EQ(ReadAvailable(master_), "\n");
  }
  termios after = Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyLinkTest, SerialLineKeepsItsFlowControlAndHangsUpOnDropDtr) {
  termios port = Settings();
  port.c_iflag |= IXON;
  port.c_cflag |= CSTOPB;
  tcsetattr(slave_, TCSANOW, &port);
  port = Settings();
  auto link = platform::MakeLink("serial:" + std::string(ttyname(slave_))).value();
  ASSERT_TRUE(link->Open());
  termios raw = Settings();
  EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON));
  EXPECT_TRUE(raw.c_iflag & IXON);  // the BBS's port settings stay
  EXPECT_EQ(raw.c_cflag, port.c_cflag);
  EXPECT_TRUE(link->Carrier());  // a pseudo-terminal has no DCD to read
  WriteAll(master_, "s");
  EXPECT_EQ(ReceiveBytes(*link, 1), "s");
  link->DropDtr();  // nor a DTR to lower
  EXPECT_FALSE(link->Carrier());
}

TEST_F(PtyLinkTest, TerminalClosedOnTheOtherSideIsLostCarrier) {
  auto link = platform::MakeLink("fd:" + std::to_string(slave_)).value();
  ASSERT_TRUE(link->Open());
  close(master_);
  master_ = -1;
  EXPECT_FALSE(link->ByteWaiting());
  EXPECT_FALSE(link->Carrier());
}

// listen: tells where it listens on stderr and accepts one caller.
TEST(TcpLinkTest, ListenAcceptsOneCallerAndSpeaksTelnet) {
  auto link = platform::MakeLink("listen:127.0.0.1:0").value();
  ASSERT_TRUE(link);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int savedStderr = dup(2);
  dup2(pipeFds[1], 2);
  bool opened = false;
  std::thread opener([&] { opened = link->Open(); });

  std::string line;
  char c;
  while (line.find('\n') == std::string::npos && read(pipeFds[0], &c, 1) == 1) line.push_back(c);
  dup2(savedStderr, 2);
  close(savedStderr);
  const std::string prefix = "kalvor: listening on 127.0.0.1:";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
  int port = std::stoi(line.substr(prefix.size()));
  ASSERT_GT(port, 0);

  int caller = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  opener.join();
  close(pipeFds[0]);
  close(pipeFds[1]);
  ASSERT_TRUE(opened);
  EXPECT_EQ(ReadAvailable(caller).substr(0, 3), "\xFF\xFB\x01");
  WriteAll(caller, "hi");
  EXPECT_EQ(ReceiveBytes(*link, 2), "hi");

  // Only one caller: the port is closed now.
  int second = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(second);
  close(caller);
}

// A TCP socket listening on a free loopback port, which `address` gets.
int LoopbackListener(sockaddr_in& address) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  return listener;
}

// Nagle would hold an echo that follows a redraw until the caller's next
// key: every TCP socket the door is given goes without it.
TEST(TcpLinkTest, HandedOverTcpSocketSendsWithoutDelay) {
  sockaddr_in address{};
  int listener = LoopbackListener(address);
  ASSERT_GE(listener, 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int handed = accept(listener, nullptr, nullptr);
  auto noDelay = [handed] {
    int on = 0;
    socklen_t length = sizeof on;
    getsockopt(handed, IPPROTO_TCP, TCP_NODELAY, &on, &length);
    return on != 0;
  };
  ASSERT_FALSE(noDelay());
  auto link = platform::MakeLink("fd:" + std::to_string(handed) + ",telnet").value();
  ASSERT_TRUE(link->Open());
  EXPECT_TRUE(noDelay());
  link.reset();
  for (int fd : {listener, caller, handed}) close(fd);
}

TEST(TcpLinkTest, TcpConnectsToTheCaller) {
  sockaddr_in address{};
  int listener = LoopbackListener(address);
  ASSERT_GE(listener, 0);
  auto link = platform::MakeLink("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + ",raw").value();
  ASSERT_TRUE(link->Open());
  int caller = accept(listener, nullptr, nullptr);
  link->Send(0xFF);
  link->Flush();
  EXPECT_EQ(ReadAvailable(caller), "\xFF");  // raw: no offer, no doubling
  close(caller);
  EXPECT_FALSE(link->ByteWaiting());
  EXPECT_FALSE(link->Carrier());
  close(listener);

  auto refused = platform::MakeLink("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port))).value();
  EXPECT_FALSE(refused->Open());
  EXPECT_NE(refused->OpenError().find("cannot connect"), std::string::npos);
}

}  // namespace
