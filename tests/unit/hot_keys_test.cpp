/*
 * Checks the sysop's function and Alt keys on their way from the keyboard queue to their actions.
 * KeyWaiting polls and notes that a local key is pending; GetKey then takes it, runs the action
 * and returns 255, which the waiting loop treats as no key. The tests therefore look at what the
 * action leaves behind: the status page, the security level, a notice on the screen or the end of
 * the session.
 */
#include <string>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class HotKeysTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartInput(door);
    records::callerInfo.userName = "John Smith";
  }
  // The key the waiting loop sees for one extended key from the sysop.
  uint8_t Press(uint8_t scanCode) {
    keyboard.TypeExtended(scanCode);
    // The poll must come first, since GetKey takes a local key on the strength of what the last
    // poll saw.
    EXPECT_TRUE(KeyWaiting(door));
    return GetKey(door);
  }
};

TEST_F(HotKeysTest, FunctionKeysChooseTheStatusPage) {
  records::sessionInfo.exitInfoLoaded = true;
  const struct {
    uint8_t scan;
    uint8_t page;
    std::string firstRow;
  } cases[] = {
      {0x43, 9, "ALT: (H)angup (J)Shell (T)ransfer file (G)et file (V)iew file (S)ecurity"},
      {0x42, 8, "ALT  : (F1)=Toggle auto-zmodem-receive  (F10)=Toggle chat mode"},
      {0x41, 7, ""},
      {0x3D, 3, "Uploads: 0k (0)         Downloads: 0k (0)"},
      {0x3C, 2, "Voice#:                  Last call:  on"},
      {0x3E, 4, "Last caller:     Total system calls: 0"},
      {0x3F, 5, "Msgs posted   : 0"},
      {0x40, 6, ""},
      {0x3B, 1, "John Smith of  at 0 BPS"},
  };
  // F1 to F9 choose the page scan - 0x3A, so 0x43 gives 9. F1 comes last because page 1 is also
  // the starting page, where its press would prove nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.page));
    EXPECT_EQ(Press(c.scan), 255);
    EXPECT_EQ(door.status.statusPage, c.page);
    // Only the length given in the table is compared, so an empty entry leaves the row unchecked.
    EXPECT_EQ(ScreenRow(24).substr(0, c.firstRow.size()), c.firstRow);
  }
  EXPECT_EQ(Press(0x44), 255);   // F10
  EXPECT_EQ(door.status.statusPage, 10);
  // This page gives the status rows to the text window, which otherwise ends at row 23.
  EXPECT_EQ(screen.WindowBottom(), 25);
  EXPECT_EQ(Press(0x68), 255);   // Alt-F1
  EXPECT_TRUE(door.status.autoZmodemReceive);
}

TEST_F(HotKeysTest, KeysWithoutAnActionGiveTheLoopNoKey) {
  // The page stays at 1 and the result is still 255, so the loop cannot tell an unused key from a
  // hot-key.
  for (uint8_t scan : {0x48, 0x50, 0x54, 0x01}) {
    EXPECT_EQ(Press(scan), 255) << int(scan);
    EXPECT_EQ(door.status.statusPage, 1);
  }
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(HotKeysTest, AltHHangsUpAndAltSChangesTheLevel) {
  records::sessionInfo.exitInfoLoaded = true;
  records::callerInfo.security = 20;
  keyboard.TypeExtended(0x1F);
  // The answer is queued beforehand because GetKey runs the whole prompt before it returns. The
  // first digit replaces the shown 20, so the level becomes 90, not 2090.
  keyboard.Type("90\r");
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 255);
  EXPECT_EQ(records::callerInfo.security, 90);

  keyboard.TypeExtended(0x23);
  ASSERT_TRUE(KeyWaiting(door));
  // DoorExit passes out through GetKey, so this key has to come last in the test.
  EXPECT_THROW(GetKey(door), DoorExit);   // a local session ends at once
}

TEST_F(HotKeysTest, AltTAndAltGStartTheTransfers) {
  struct Case {
    uint8_t scan;
    const char* notice;
  };
  const Case cases[] = {
      {0x14, "The SysOp is going to send you a file"},
      {0x22, "The SysOp is waiting for you to send a file"},
  };
  for (const Case& c : cases) {
    keyboard.TypeExtended(c.scan);
    keyboard.Type("\r");
    ASSERT_TRUE(KeyWaiting(door));
    EXPECT_EQ(GetKey(door), 255);
    EXPECT_NE(screen.RowText(1).find(c.notice), std::string::npos) << int(c.scan);
    // Both notices are looked for on row 1, so the window is emptied before the next pass.
    LocalScreen(door).ClearWindow();
  }
}

TEST_F(HotKeysTest, AltVAsksForAFileToShow) {
  keyboard.TypeExtended(0x2F);
  keyboard.Type("\r");   // no name: nothing is shown
  ASSERT_TRUE(KeyWaiting(door));
  EXPECT_EQ(GetKey(door), 255);
  // The notice appears even though no file is named afterwards.
  EXPECT_NE(ScreenRow(1).find("The SysOp wants to show you something"), std::string::npos);
}
}  // namespace
