#include "console/remote_link.h"

#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class RemoteLinkTest : public DoorTest {};

TEST_F(RemoteLinkTest, LocalModeNeverTouchesTheLine) {
  link.Type("x");
  EXPECT_FALSE(OpenLink());
  SendByte('a');
  EXPECT_FALSE(ByteWaiting());
  DropDtr();
  WatchLine();
  link.carrier = false;
  SendByte('b');  // no carrier test either
  EXPECT_EQ(link.opens, 0);
  EXPECT_EQ(link.sent, "");
  EXPECT_FALSE(link.dtrDropped);
}

TEST_F(RemoteLinkTest, RemoteModeMovesBytesBothWays) {
  GoRemote();
  EXPECT_TRUE(OpenLink());
  SendByte('a');
  link.Type("k");
  EXPECT_TRUE(ByteWaiting());
  EXPECT_EQ(ReceiveByte(), 'k');
  EXPECT_FALSE(ByteWaiting());
  DropDtr();
  EXPECT_EQ(link.sent, "a");
  EXPECT_TRUE(link.dtrDropped);
}

TEST_F(RemoteLinkTest, LostCarrierEndsTheDoorFromEveryOperation) {
  struct Case {
    const char* name;
    void (*operation)();
  };
  const Case cases[] = {
      {"send", [] { SendByte('a'); }},
      {"poll with a byte waiting", [] { (void)ByteWaiting(); }},
      {"receive", [] { (void)ReceiveByte(); }},
      {"pause", [] { WatchLine(); }},
  };
  GoRemote();
  for (const auto& c : cases) {
    screen.ClearWindow();
    link.Type("z");
    link.carrier = false;
    EXPECT_THROW(c.operation(), DoorExit) << c.name;
    EXPECT_EQ(ScreenRow(1), "Carrier lost, returning to board...") << c.name;
    EXPECT_EQ(link.sent, "") << c.name;
    link.incoming.clear();
  }
}

}  // namespace
