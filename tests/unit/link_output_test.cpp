// A caller that stops reading: the door's output waits in a bounded buffer,
// the console is served meanwhile, and the stall limit ends the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/link_backends.h"
#include "platform/line/link_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Served {
  platform::Link* link = nullptr;
  int calls = 0;
  int dropAfter = -1;        // DropDtr at this call, -1 never
  std::size_t mostPending = 0;
};
Served served;

void Serve() {
  ++served.calls;
  served.mostPending = std::max(served.mostPending, served.link->PendingOutput());
  if (served.calls == served.dropAfter) served.link->DropDtr();
}

class StalledLinkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    link_.reset();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  // The link over one end of a socket pair whose other end never reads.
  void OpenSocket() {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    Open(fds_[0]);
  }
  void Open(int fd) {
    link_ = platform::MakeLink("fd:" + std::to_string(fd)).value();
    ASSERT_TRUE(link_ && link_->Open());
    served = Served{link_.get()};
    link_->SetOutputWaitService(Serve);
  }
  // Sends up to `count` bytes, stopping when the carrier is lost; the
  // seconds it took.
  double SendUntilLost(std::size_t count) {
    auto start = Clock::now();
    for (std::size_t i = 0; i < count && link_->Carrier(); ++i) link_->Send('x');
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<platform::Link> link_;
};

TEST_F(StalledLinkTest, StallLimitIsALostCarrier) {
  OpenSocket();
  link_->SetStallLimit(1);
  double seconds = SendUntilLost(64 << 20);
  EXPECT_FALSE(link_->Carrier());
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);
  EXPECT_GT(served.calls, 5);  // the console was served all along
  EXPECT_LE(served.mostPending, platform::LinkOutput::kMaxPending + 4);
}

// Set before the line opens, as at start-up, the limit reaches the line
// under the layers over it: the default line and the character set.
TEST_F(StalledLinkTest, StallLimitReachesTheLineUnderItsLayers) {
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
  std::string where = "fd:" + std::to_string(fds_[0]) + ",utf8";
  link_ = platform::MakeDefaultLink([where] { return where; });
  link_->SetStallLimit(1);
  ASSERT_TRUE(link_->Open());
  served = Served{link_.get()};
  link_->SetOutputWaitService(Serve);
  double seconds = SendUntilLost(64 << 20);
  EXPECT_FALSE(link_->Carrier());
  EXPECT_LT(seconds, 3.0);
}

TEST_F(StalledLinkTest, ServiceThatHangsUpEndsTheWait) {
  OpenSocket();
  link_->SetStallLimit(0);
  served.dropAfter = 3;
  double seconds = SendUntilLost(64 << 20);
  EXPECT_FALSE(link_->Carrier());
  EXPECT_EQ(served.calls, 3);
  EXPECT_LT(seconds, 1.0);
}

// A terminal line is made non-blocking while the link has it, and given
// back as it was.
TEST_F(StalledLinkTest, TerminalThatTakesNothingStallsAndKeepsItsFlags) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fds_[0] = master;
  fds_[1] = slave;
  const int before = fcntl(slave, F_GETFL);
  Open(slave);
  link_->SetStallLimit(1);
  SendUntilLost(64 << 20);
  EXPECT_FALSE(link_->Carrier());
  link_.reset();
  EXPECT_EQ(fcntl(slave, F_GETFL), before);
}

}  // namespace
