/*
 * Checks the byte link between door and caller in local mode, in remote mode and after the carrier
 * is lost. The tests call the link functions with the fixture's door and read the effects from the
 * fake link. GoRemote has to come first, since in local mode the same calls leave the line alone.
 */
#include "console/output/door_console.h"
#include "console/output/remote_link.h"

#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class RemoteLinkTest : public DoorTest {};

TEST_F(RemoteLinkTest, LocalModeNeverTouchesTheLine) {
  link.Type("x");
  EXPECT_FALSE(OpenLink(door));
  SendByte(door, 'a');
  EXPECT_FALSE(ByteWaiting(door));
  DropDtr(door);
  WatchLine(door);
  link.carrier = false;
  SendByte(door, 'b');  // no carrier test either
  EXPECT_EQ(link.opens, 0);
  EXPECT_EQ(link.sent, "");
  EXPECT_FALSE(link.dtrDropped);
}

TEST_F(RemoteLinkTest, RemoteModeMovesBytesBothWays) {
  GoRemote();
  EXPECT_TRUE(OpenLink(door));
  SendByte(door, 'a');
  link.Type("k");
  EXPECT_TRUE(ByteWaiting(door));
  EXPECT_EQ(ReceiveByte(door), 'k');
  EXPECT_FALSE(ByteWaiting(door));
  DropDtr(door);
  EXPECT_EQ(link.sent, "a");
  EXPECT_TRUE(link.dtrDropped);
}

TEST_F(RemoteLinkTest, LostCarrierEndsTheDoorFromEveryOperation) {
  struct Case {
    const char* name;
    void (*operation)(console::DoorConsole& door);
  };
  const Case cases[] = {
      {"send", [](console::DoorConsole& door) { SendByte(door, 'a'); }},
      {"poll with a byte waiting", [](console::DoorConsole& door) { (void)ByteWaiting(door); }},
      {"receive", [](console::DoorConsole& door) { (void)ReceiveByte(door); }},
      {"pause", [](console::DoorConsole& door) { WatchLine(door); }},
  };
  GoRemote();
  for (const auto& c : cases) {
    screen.ClearWindow();
    // With a byte queued, poll and receive would have something to return, so the throw shows that
    // the carrier is tested first. The byte is cleared after each case to keep the next one
    // independent.
    link.Type("z");
    link.carrier = false;
    EXPECT_THROW(c.operation(door), DoorExit) << c.name;
    EXPECT_EQ(ScreenRow(1), "Carrier lost, returning to board...") << c.name;
    EXPECT_EQ(link.sent, "") << c.name;
    link.incoming.clear();
  }
}

}  // namespace
