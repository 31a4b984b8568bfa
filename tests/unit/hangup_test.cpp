/*
 * Checks hanging up and the sysop's change of the caller's security level. HangUp logs the event
 * and leaves by throwing DoorExit when the session is local or the carrier is gone; while a remote
 * carrier holds, it returns. ChangeSecurity edits the level on the bottom row from queued keys,
 * then must leave the cursor, window and colours as it found them.
 */
#include <string>

#include "console/output/door_console.h"
#include "console/text/status_line.h"
#include "external/hangup.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class HangUpTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::chatConfig.logPath = "DOOR.LOG";
    records::chatConfig.logStyle = 4;
  }
  // A missing log reads as empty text, so it counts as not logged.
  bool Logged() { return files.ReadFileBytes("DOOR.LOG").value_or("").find("SysOp hung-up user") != std::string::npos; }
};

TEST_F(HangUpTest, LocalSessionEndsWithoutTouchingTheLine) {
  // Caught by hand because the exit code is checked too, which EXPECT_THROW cannot do.
  try {
    external::HangUp(door);
    FAIL() << "HangUp returned";
  } catch (const DoorExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_FALSE(link.dtrDropped);
  EXPECT_TRUE(Logged());
}

TEST_F(HangUpTest, RemoteSessionWaitsForTheCarrierToDrop) {
  GoRemote();
  int programsHungUp = 0;
  // The order can only be seen from inside the call, so the check sits in the callback.
  processes.onHangUpAll = [&] {
    EXPECT_FALSE(link.dtrDropped);  // the programs first, then the caller
    ++programsHungUp;
  };
  external::HangUp(door);   // the carrier is still there: back to what the door was doing
  EXPECT_EQ(programsHungUp, 1);
  EXPECT_TRUE(link.dtrDropped);
  EXPECT_TRUE(Logged());

  link.carrier = false;
  // Cleared so that the check below sees the second call's own drop, not the first one's.
  link.dtrDropped = false;
  EXPECT_THROW(external::HangUp(door), DoorExit);
  EXPECT_TRUE(link.dtrDropped);
}

TEST_F(HangUpTest, SecurityChangeOnTheBottomRow) {
  const struct {
    const char* what;
    bool exitInfo;
    std::string typed;
    uint16_t level;
    bool known;  // the level goes back to the BBS
  } cases[] = {
      {"a new level", true, "250\r", 250, true},
      {"Enter keeps the level", true, "\r", 100, true},
      {"cleared field keeps it", true, "\b\b\b\r", 100, false},
      {"letters keep it", true, "abc\r", 100, false},
      {"digits then letters keep it", true, "12a\r", 100, false},
      {"edit the shown value", true, "\b5\r", 105, true},
      {"too large for 16 bits", true, "99999\r", 100, false},
      {"largest level", true, "65535\r", 65535, true},
      {"no EXITINFO.BBS: nothing", false, "250\r", 100, false},
  };
  // The field opens with the current level in it: one backspace turns 100 into 10, and a 5 makes
  // 105, while a digit typed first replaces it all. Enter alone accepts 100 and marks it known; a
  // refused entry keeps 100 but leaves it unknown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records::sessionInfo.exitInfoLoaded = c.exitInfo;
    records::callerInfo.security = 100;
    records::callerInfo.securityKnown = false;
    keyboard.keys.clear();
    keyboard.Type(c.typed);
    DrawStatusLine(door);
    // Set after the status line is drawn, so these are the position and colours that
    // ChangeSecurity has to restore.
    screen.GotoXY(6, 7);
    door.console.currentForeground = 14;
    door.console.currentBackground = 1;
    external::ChangeSecurity(door);
    EXPECT_EQ(records::callerInfo.security, c.level);
    EXPECT_EQ(records::callerInfo.securityKnown, c.known);
    EXPECT_EQ(screen.CursorX(), 6);
    EXPECT_EQ(screen.CursorY(), 7);
    EXPECT_EQ(screen.WindowBottom(), 23);
    const std::string shown = "Security: " + std::to_string(c.level);
    // The space after the number catches leftover digits, as when 99999 was typed and 100 stays.
    EXPECT_EQ(ScreenRow(25).substr(0, shown.size() + 1), shown + " ");
    // Background 1 in the high four bits and foreground 14 in the low four give 0x1E.
    EXPECT_EQ(screen.Attribute(), 0x1E);
  }
  // The three digits and Enter make four. This case has to stay last, because the next pass would
  // clear the queue.
  EXPECT_EQ(keyboard.keys.size(), 4u);   // the last case read nothing
}
}  // namespace
