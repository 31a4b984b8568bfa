#include "console/input.h"

#include "console/door_console.h"
#include "console/status_line.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class InputTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    StartInput();
  }
};

TEST_F(InputTest, LocalKeyWinsOnlyAfterAPollThatSawIt) {
  keyboard.Type("s");
  link.Type("c");
  ASSERT_TRUE(KeyWaiting());
  EXPECT_TRUE(input.localKeyPending);
  EXPECT_EQ(GetKey(), 's');
  EXPECT_TRUE(input.localKey);
  EXPECT_EQ(link.incoming.size(), 1u);   // the caller's byte waits for the next poll

  // The caller's byte waits while a local key is pending, even one typed
  // after the poll.
  ASSERT_TRUE(KeyWaiting());
  EXPECT_FALSE(input.localKeyPending);
  keyboard.Type("t");
  EXPECT_EQ(GetKey(), 'c');
  EXPECT_FALSE(input.localKey);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 't');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(InputTest, CallerBytesAreNotReadInALocalSession) {
  sessionInfo.remote = false;
  link.Type("c");
  EXPECT_FALSE(KeyWaiting());
  keyboard.Type("k");
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(link.incoming.size(), 1u);
}

TEST_F(InputTest, ExtendedKeysAreHotKeysOrHandedOut) {
  keyboard.TypeExtended(0x3C);   // F2
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 255);
  EXPECT_EQ(status.statusPage, 2);
  EXPECT_TRUE(input.localKey);

  keyboard.TypeExtended(0x48);   // an arrow is no hot-key, but still no key
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 255);
  EXPECT_TRUE(keyboard.keys.empty());

  input.hotKeysEnabled = false;
  keyboard.TypeExtended(0x3B);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(ReadExtendedCode(), 0x3B);   // left for the caller of GetKey
  EXPECT_EQ(status.statusPage, 2);
}

// While the caller's output waits, Alt-H hangs up at once; every other key
// is kept, in order, for the next reads.
TEST_F(InputTest, KeysReadWhileOutputWaitsKeepTheirTurnButHangUpActsAtOnce) {
  keyboard.Type("a");
  keyboard.TypeExtended(0x3C);   // F2
  keyboard.TypeExtended(0x23);   // Alt-H
  keyboard.Type("b");
  int shows = keyboard.shows;
  const uint8_t page = status.statusPage;
  ServeConsoleWhileOutputWaits();
  EXPECT_TRUE(link.dtrDropped);
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_GT(keyboard.shows, shows);
  EXPECT_EQ(status.statusPage, page);

  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 'a');
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 255);
  EXPECT_EQ(status.statusPage, 2);
  ASSERT_TRUE(LocalKeyAvailable());
  EXPECT_EQ(ReadLocalKey(), 'b');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(InputTest, NewMinuteRedrawsTheStatusLineAtTheNextPoll) {
  status.statusPage = 4;
  sessionInfo.exitInfoLoaded = true;
  clock.Set(12, 0, 30);
  StartInput();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(ScreenRow(24), "");
  clock.Set(12, 1, 0);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_NE(ScreenRow(24).find("(Time 12:01)"), std::string::npos);
  EXPECT_FALSE(status.statusRefreshDue);
  screen.SetWindow(1, 24, 80, 25);
  screen.ClearWindow();
  EXPECT_FALSE(KeyWaiting());             // same minute: no redraw
  EXPECT_EQ(ScreenRow(24), "");
  status.statusRefreshDue = true;         // asked for by another part
  EXPECT_FALSE(KeyWaiting());
  EXPECT_NE(ScreenRow(24).find("(Time 12:01)"), std::string::npos);
}

TEST_F(InputTest, CarrierLossEndsThePollUnlessALocalKeyIsPending) {
  link.carrier = false;
  keyboard.Type("k");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_THROW(KeyWaiting(), DoorExit);
}

TEST_F(InputTest, IdleWarningWhenItsFlagIsSet) {
  input.idleWarningPending = true;
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(input.idleWarningCount, 1);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find("Hello ?? Are you still there ??"), std::string::npos);
  EXPECT_NE(sent.find("\a\a\a\a\a"), std::string::npos);
  EXPECT_EQ(screen.BellCount(), 0u);       // the bells are the caller's alone
  EXPECT_FALSE(KeyWaiting());
  EXPECT_NE(TakeSent().find("WAKE UP!"), std::string::npos);
  EXPECT_FALSE(console.remoteOnly);

  link.Type("x");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_FALSE(input.idleWarningPending);
  EXPECT_EQ(input.idleWarningCount, 0);
}

TEST_F(InputTest, ShiftStateComesFromTheConsole) {
  keyboard.shift = {.rightShift = true, .leftShift = false, .scrollLock = true};
  EXPECT_TRUE(RightShiftDown());
  EXPECT_FALSE(LeftShiftDown());
  EXPECT_TRUE(ScrollLockOn());
  keyboard.shift = {.rightShift = false, .leftShift = true, .scrollLock = false};
  EXPECT_FALSE(RightShiftDown());
  EXPECT_TRUE(LeftShiftDown());
  EXPECT_FALSE(ScrollLockOn());
}
}  // namespace
