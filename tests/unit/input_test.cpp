#include "console/keys/input.h"
#include "console/output/door_console.h"

#include <string>

#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class InputTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    StartInput(door);
  }
};

TEST_F(InputTest, LocalKeyWinsOnlyAfterAPollThatSawIt) {
  keyboard.Type("s");
  link.Type("c");
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_TRUE(door.input.localKeyPending);
  EXPECT_EQ(GetKey(door), 's');
  EXPECT_TRUE(door.input.localKey);
  EXPECT_EQ(link.incoming.size(), 1u);   // the caller's byte waits for the next poll

  // The caller's byte waits while a local key is pending, even one typed
  // after the poll.
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_FALSE(door.input.localKeyPending);
  keyboard.Type("t");
  EXPECT_EQ(GetKey(door), 'c');
  EXPECT_FALSE(door.input.localKey);
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 't');
  EXPECT_FALSE(KeyWaiting(door));
}

TEST_F(InputTest, CallerBytesAreNotReadInALocalSession) {
  records::sessionInfo.remote = false;
  link.Type("c");
  EXPECT_FALSE(KeyWaiting(door));
  keyboard.Type("k");
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 'k');
  EXPECT_EQ(link.incoming.size(), 1u);
}

// Terminals send DEL for Backspace; only the caller's line is mapped here
// (the console maps the sysop's keys itself).
TEST_F(InputTest, CallersDeleteIsBackspace) {
  link.Type("\x7F" "a\x08");
  std::string got;
  while (KeyWaiting(door)) got.push_back(static_cast<char>(GetKey(door)));
  EXPECT_EQ(got, "\x08" "a\x08");
}

TEST_F(InputTest, ExtendedKeysAreHotKeysOrHandedOut) {
  keyboard.TypeExtended(0x3C);   // F2
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 255);
  EXPECT_EQ(door.status.statusPage, 2);
  EXPECT_TRUE(door.input.localKey);

  keyboard.TypeExtended(0x48);   // an arrow is no hot-key, but still no key
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 255);
  EXPECT_TRUE(keyboard.keys.empty());

  door.input.hotKeysEnabled = false;
  keyboard.TypeExtended(0x3B);
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 0);
  EXPECT_EQ(ReadExtendedCode(door), 0x3B);   // left for the caller of GetKey
  EXPECT_EQ(door.status.statusPage, 2);
}

// While the caller's output waits, Alt-H hangs up at once; every other key
// is kept, in order, for the next reads.
TEST_F(InputTest, KeysReadWhileOutputWaitsKeepTheirTurnButHangUpActsAtOnce) {
  keyboard.Type("a");
  keyboard.TypeExtended(0x3C);   // F2
  keyboard.TypeExtended(0x23);   // Alt-H
  keyboard.Type("b");
  int shows = keyboard.shows;
  const uint8_t page = door.status.statusPage;
  ServeConsoleWhileBusy(door);
  EXPECT_TRUE(link.dtrDropped);
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_GT(keyboard.shows, shows);
  EXPECT_EQ(door.status.statusPage, page);

  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 'a');
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 255);
  EXPECT_EQ(door.status.statusPage, 2);
  ASSERT_TRUE(LocalKeyAvailable(door));
  EXPECT_EQ(ReadLocalKey(door), 'b');
  EXPECT_FALSE(KeyWaiting(door));
}

// However many keys came before it, Alt-H is served; what the bound cannot
// hold is dropped.
TEST_F(InputTest, HangUpIsServedBehindAFullKeyQueue) {
  keyboard.Type(std::string(100, 'x'));
  keyboard.TypeExtended(0x3C);
  keyboard.TypeExtended(0x23);
  ServeConsoleWhileBusy(door);
  EXPECT_TRUE(link.dtrDropped);
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_EQ(door.input.keysAhead, std::deque<uint8_t>(console::kMaxKeysAhead, 'x'));
}

TEST_F(InputTest, NewMinuteRedrawsTheStatusLineAtTheNextPoll) {
  door.status.statusPage = 4;
  records::sessionInfo.exitInfoLoaded = true;
  clock.Set(12, 0, 30);
  StartInput(door);
  EXPECT_FALSE(KeyWaiting(door));
  EXPECT_EQ(ScreenRow(24), "");
  clock.Set(12, 1, 0);
  EXPECT_FALSE(KeyWaiting(door));
  EXPECT_NE(ScreenRow(24).find("(Time 12:01)"), std::string::npos);
  EXPECT_FALSE(door.status.statusRefreshDue);
  screen.SetWindow(1, 24, 80, 25);
  screen.ClearWindow();
  EXPECT_FALSE(KeyWaiting(door));             // same minute: no redraw
  EXPECT_EQ(ScreenRow(24), "");
  door.status.statusRefreshDue = true;         // asked for by another part
  EXPECT_FALSE(KeyWaiting(door));
  EXPECT_NE(ScreenRow(24).find("(Time 12:01)"), std::string::npos);
}

TEST_F(InputTest, CarrierLossEndsThePollUnlessALocalKeyIsPending) {
  link.carrier = false;
  keyboard.Type("k");
  EXPECT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 'k');
  EXPECT_THROW((void)KeyWaiting(door), DoorExit);
}

TEST_F(InputTest, ShiftStateComesFromTheConsole) {
  keyboard.shift = {.rightShift = true, .leftShift = false, .scrollLock = true};
  EXPECT_TRUE(RightShiftDown(door));
  EXPECT_FALSE(LeftShiftDown(door));
  EXPECT_TRUE(ScrollLockOn(door));
  keyboard.shift = {.rightShift = false, .leftShift = true, .scrollLock = false};
  EXPECT_FALSE(RightShiftDown(door));
  EXPECT_TRUE(LeftShiftDown(door));
  EXPECT_FALSE(ScrollLockOn(door));
}
}  // namespace
