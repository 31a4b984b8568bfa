#include "session/switches.h"

#include <fstream>
#include <set>

#include "machine/random.h"
#include "machine/random_seed.h"
#include "platform/options.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class SwitchesTest : public DoorTest {
 protected:
  // The arguments as the door gets them: the host's options read first.
  void Read(const std::vector<std::string>& arguments) {
    core::Result<platform::HostOptions> parsed = platform::ParseHostOptions(arguments);
    ASSERT_TRUE(parsed) << parsed.error();
    session::ReadSwitchesIntoSessionInfo(door, *parsed);
  }
  void Touch(const std::string& name) { std::ofstream(tempDir + "/" + name) << "x"; }
};

TEST_F(SwitchesTest, EachSwitchFillsItsField) {
  Read({"/Y", "/N3", "/LANGDEUTSCH"});
  EXPECT_TRUE(records::sessionInfo.pageMode);
  EXPECT_EQ(records::callerInfo.node, 3);
  EXPECT_EQ(records::sessionInfo.languageName, "DEUTSCH");

  Read({"/n12", "/m2", "/dC:\\BBS\\NODE2\\DORINFO2.DEF", "/lang", "/y"});
  EXPECT_EQ(records::callerInfo.node, 12);
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 2);
  EXPECT_EQ(records::sessionInfo.dropFilePath, "C:\\BBS\\NODE2\\DORINFO2.DEF");
  EXPECT_EQ(records::sessionInfo.languageName, "");
}

// The host's options that the session reads: the DOOR32.SYS path, the
// page command, and whether the line was named; a value may also be the
// next argument, which is then no switch.
TEST_F(SwitchesTest, SessionOptionsAmongTheHostsOnes) {
  Read({"--door32=/bbs/node1/door32.sys", "--page-command=notify \"a b\"", "--speaker=none"});
  EXPECT_EQ(records::sessionInfo.door32Path, "/bbs/node1/door32.sys");
  EXPECT_EQ(records::sessionInfo.pageCommand, "notify \"a b\"");
  EXPECT_FALSE(records::sessionInfo.linkNamed);
  Read({"--link=stdio"});
  EXPECT_TRUE(records::sessionInfo.linkNamed);
  Read({"/N2", "--door32", "/D/x/door32.sys", "/Y", "--page-command", "/N5"});
  EXPECT_EQ(records::sessionInfo.door32Path, "/D/x/door32.sys");
  EXPECT_EQ(records::sessionInfo.pageCommand, "/N5");
  EXPECT_EQ(records::sessionInfo.dropFilePath, "DORINFO1.DEF");
  EXPECT_EQ(records::callerInfo.node, 2);
  EXPECT_TRUE(records::sessionInfo.pageMode);
  EXPECT_FALSE(records::sessionInfo.linkNamed);
}

TEST_F(SwitchesTest, RulesAndOddArguments) {
  struct Case {
    std::vector<std::string> arguments;
    uint16_t node;
    uint8_t screenSet;
    bool pageMode;
    std::string language;
  };
  const std::vector<Case> cases = {
      // A later switch of the same kind wins.
      {{"/N1", "/N7"}, 7, 0, false, ""},
      // Every argument beginning with /N is a node switch, not a number: 0.
      {{"/NOPAGE"}, 0, 0, false, ""},
      {{"/N"}, 0, 0, false, ""},
      {{"/Mx"}, 0, 0, false, ""},
      // The screen set is kept as 8 bits.
      {{"/M258"}, 0, 2, false, ""},
      // Host options and unknown arguments match nothing.
      {{"--link=stdio", "--console=none", "-Y", "Y", "/X", ""}, 0, 0, false, ""},
      {{"/Yes"}, 0, 0, true, ""},
      {{"/LANGUAGE"}, 0, 0, false, "UAGE"},
      {{"/LAN"}, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    records::sessionInfo = records::SessionInfo{};
    records::callerInfo = records::CallerInfo{};
    Read(c.arguments);
    EXPECT_EQ(records::callerInfo.node, c.node) << c.arguments[0];
    EXPECT_EQ(records::sessionInfo.screenSetNumber, c.screenSet) << c.arguments[0];
    EXPECT_EQ(records::sessionInfo.pageMode, c.pageMode) << c.arguments[0];
    EXPECT_EQ(records::sessionInfo.languageName, c.language) << c.arguments[0];
    EXPECT_EQ(records::sessionInfo.dropFilePath, "DORINFO1.DEF");
  }
}

TEST_F(SwitchesTest, RandomScreenSetUpToTheHighestFile) {
  Touch("KALVOR1.SCR");
  Touch("kalvor2.scr");
  Touch("KALVOR5.SCR");
  Touch("KALVORX.SCR");
  Touch("KALVOR9.TXT");
  std::set<int> drawn;
  for (int hundredths = 0; hundredths < 100; ++hundredths) {
    clock.Set(10, 0, hundredths % 60, hundredths);
    int expected = 1 + RandomFromClock(clock).Below(5);
    records::sessionInfo.screenSetNumber = 0;
    Read({"/mr"});
    EXPECT_EQ(records::sessionInfo.screenSetNumber, expected);
    drawn.insert(records::sessionInfo.screenSetNumber);
  }
  // 3 and 4 have no file and are drawn all the same.
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(SwitchesTest, RandomScreenSetWithoutFilesKeepsTheNumber) {
  Touch("KALVOR.SCR");
  Touch("KALVORA.SCR");
  Read({"/MR"});
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 0);
  Read({"/M4", "/MR"});
  EXPECT_EQ(records::sessionInfo.screenSetNumber, 4);
}

}  // namespace
