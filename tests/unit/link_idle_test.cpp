// The idle wait over a real line: it flushes, sleeps without spinning and
// wakes when the caller sends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/time/clock_real.h"
#include "platform/host.h"
#include "platform/time/idle_poll.h"
#include "platform/link_backends.h"
#include "support/fake_host.h"

namespace {

using Clock = std::chrono::steady_clock;

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    link_ = platform::MakeLink("fd:" + std::to_string(fds_[0])).value();
    ASSERT_TRUE(link_->Open());
    idle_ = MakePollIdle(platform::DoorTime(0, 1), host_);
    host_.link = link_.get();
    host_.idle = idle_.get();
    link_->SetServices(idle_.get(), nullptr);
  }
  void TearDown() override {
    link_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  long WaitMilliseconds(int maxMs) {
    auto start = Clock::now();
    idle_->Wait(maxMs);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<platform::Link> link_;
  platform::Host host_;
  std::unique_ptr<platform::Idle> idle_;
};

TEST_F(IdleTest, FlushesTheCallersOutputFirst) {
  link_->Send('w');
  idle_->Wait(0);
  char b = 0;
  pollfd p{fds_[1], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 0), 1);
  EXPECT_EQ(read(fds_[1], &b, 1), 1);
  EXPECT_EQ(b, 'w');
}

TEST_F(IdleTest, WakesWhenTheCallerSends) {
  std::thread caller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(fds_[1], "k", 1), 1);
  });
  long waited = WaitMilliseconds(5000);
  caller.join();
  EXPECT_LT(waited, 1000);
  EXPECT_TRUE(link_->ByteWaiting());
}

// Input that came before the wait ends it at once; left unread (a loop
// that watches only the keyboard) it must not turn the waits into a spin:
// the next wait lasts its time.
TEST_F(IdleTest, UnreadInputEndsOneWaitOnly) {
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  EXPECT_LT(WaitMilliseconds(5000), 1000);
  EXPECT_GE(WaitMilliseconds(30), 25);
}

// Input that comes after the loop has read the line is news, though the
// line woke the last wait too: the wait ends at once.
TEST_F(IdleTest, InputAfterTheLastLookEndsTheWait) {
  ASSERT_EQ(write(fds_[1], "a", 1), 1);
  EXPECT_LT(WaitMilliseconds(5000), 1000);
  ASSERT_TRUE(link_->ByteWaiting());
  EXPECT_EQ(link_->Receive(), 'a');
  EXPECT_FALSE(link_->ByteWaiting());
  ASSERT_EQ(write(fds_[1], "b", 1), 1);
  EXPECT_LT(WaitMilliseconds(5000), 1000);
}

// On a door clock that runs ten times as fast, a wait lasts a tenth.
TEST_F(IdleTest, AWaitLastsItsTimeOfTheDoorsClock) {
  idle_ = MakePollIdle(platform::DoorTime(0, 10), host_);
  host_.idle = idle_.get();
  link_->SetServices(idle_.get(), nullptr);
  long waited = WaitMilliseconds(400);
  EXPECT_GE(waited, 39);
  EXPECT_LT(waited, 300);
}

// The wait lasts until the nearest deadline: the loop's own, the next minute
// of the clock, or the console's.
TEST_F(IdleTest, SleepsUntilTheNearestDeadline) {
  class DeadlineConsole : public platform::LocalConsole {
   public:
    int deadline = -1;
    void Show(const core::TextScreen&) override {}
    bool KeyAvailable() override { return false; }
    uint8_t ReadKey() override { return 0; }
    platform::ShiftFlags Shift() override { return {}; }
    int PollFd() const override { return -1; }
    int MillisecondsToDeadline() override { return deadline; }
  };
  const struct {
    const char* what;
    int loop, console, secondsToMinute;  // -1: none; milliseconds
    long lasts;
  } cases[] = {
      {"the loop's", 40, -1, 30000, 40},
      {"the console's", -1, 40, 30000, 40},
      {"the next minute", -1, -1, 40, 40},
      {"the nearest of all", 300, 200, 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    clock.Set(12, 0, 0);
    clock.Advance(60000 - static_cast<uint64_t>(c.secondsToMinute));
    DeadlineConsole console;
    console.deadline = c.console;
    host_.clock = &clock;
    host_.console = &console;
    const long waited = WaitMilliseconds(c.loop);
    EXPECT_GE(waited, c.lasts - 2);
    EXPECT_LT(waited, c.lasts + 150);
  }
}

}  // namespace
