#include <unistd.h>

#include <string>
#include <vector>

#include "paging/marker.h"
#include "platform/program_end.h"
#include "session/wiring.h"
#include "support/page_script.h"

namespace {

class MarkerTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    records::chatConfig.useMarkerFile = true;
  }
  bool MarkerThere() { return files.FileExists("KALVOR.USE"); }
  paging::PageMarker marker;
  paging::PageMarker second;  // a page on another node
};

TEST_F(MarkerTest, OnlyTheNodeThatCreatedTheMarkerDeletesIt) {
  EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::created);
  EXPECT_TRUE(MarkerThere());
  EXPECT_EQ(ClaimMarker(second, files, end), paging::MarkerClaim::otherNodePaging);  // a second node
  ReleaseMarker(marker);
  EXPECT_FALSE(MarkerThere());

  // Found in any letter case, and left alone while its door runs.
  OtherNodePaging("kalvor.use");
  EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::otherNodePaging);
  ReleaseMarker(marker);
  EXPECT_TRUE(files.FileExists("kalvor.use"));
  otherNode.Release();
  EXPECT_FALSE(files.FileExists("kalvor.use"));

  // One that a door killed while paging left (a file nobody holds) is taken
  // over, and the end deletes it as the page's own.
  WriteFile("kalvor.use", "");
  EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::takenOver);
  EXPECT_EQ(ClaimMarker(second, files, end), paging::MarkerClaim::otherNodePaging);
  end.RunCleanups();
  EXPECT_FALSE(files.FileExists("kalvor.use"));
  ReleaseMarker(marker);

  // A link in its place is not followed, and counts as there.
  ASSERT_EQ(symlink((tempDir + "/elsewhere").c_str(), (tempDir + "/KALVOR.USE").c_str()), 0);
  EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::otherNodePaging);
  EXPECT_FALSE(files.FileExists("elsewhere"));
  files.DeleteFile("KALVOR.USE");

  // A directory where it cannot be made: the page goes on without one.
  records::sessionInfo.homeDir = tempDir + "/missing/";
  EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::failed);
  ReleaseMarker(marker);
}

TEST_F(MarkerTest, EveryEndOfThePageDeletesTheMarkerItCreated) {
  const struct {
    const char* what;
    const char* sysop;
    const char* caller;
  } cases[] = {
      {"Enter", "\r", ""},
      {"Esc", "\x1B", ""},
      {"the end of the time", "", ""},
      {"the caller's Ctrl-C", "", "\x03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records::callerInfo.pageReason.clear();
    const uint64_t from = Elapsed();
    bool thereWhileRinging = false;
    At(from + 500, [&] { thereWhileRinging = MarkerThere(); });
    SysopAt(from + 1000, c.sysop);
    CallerAt(from + 1000, c.caller);
    SysopAt(from + 1600, "\x1B");  // ends the chat after Enter
    if (*c.sysop == '\r') At(from + 1500, [&] { EXPECT_FALSE(MarkerThere()); });  // gone before the chat
    Page();
    timetable.clear();
    keyboard.keys.clear();
    EXPECT_TRUE(thereWhileRinging);
    EXPECT_FALSE(MarkerThere());
  }
}

// A page that began while another node's page rang stays silent and leaves
// the marker to its owner.
TEST_F(MarkerTest, APageThatFoundTheMarkerRingsSilentlyAndLeavesIt) {
  WriteFile("KALVOR.SNG", "TONE 440 50\r\n");
  OtherNodePaging();
  SysopAt(1000, "\x1B");
  Page();
  EXPECT_TRUE(TonesSounded().empty());
  EXPECT_TRUE(Offered());
  EXPECT_TRUE(MarkerThere());
}

// A door killed during its page left the marker: the next page rings and
// logs that it took the marker over.
TEST_F(MarkerTest, APageTakesOverAStaleMarkerAndSaysSo) {
  WriteFile("KALVOR.SNG", "TONE 440 50\r\n");
  WriteFile("KALVOR.USE", "");
  SysopAt(1000, "\x1B");
  Page();
  EXPECT_FALSE(TonesSounded().empty());
  EXPECT_NE(Logged().find("Stale KALVOR.USE taken over"), std::string::npos);
  EXPECT_FALSE(MarkerThere());
}

TEST_F(MarkerTest, WithoutMarkerFilesNoneIsMade) {
  records::chatConfig.useMarkerFile = false;
  WriteFile("KALVOR.USE", "");  // stale, from before the sysop turned it off
  bool made = true;
  At(500, [&] { made = files.FileExists("KALVOR.USE"); files.DeleteFile("KALVOR.USE"); });
  At(1000, [&] { made = made || files.FileExists("KALVOR.USE"); });
  Page();
  EXPECT_TRUE(made);  // the stale one, seen at 500 ms
  EXPECT_FALSE(MarkerThere());
  EXPECT_FALSE(TonesSounded().empty());
}

// The door ending in the middle of a page (the caller's carrier, the
// sysop's hang-up) takes the marker with it; a marker left behind would
// silence every later page on every node.
TEST_F(MarkerTest, TheDoorEndingDuringAPageDeletesTheMarker) {
  const struct {
    const char* what;
    bool remote;
    std::function<void()> end;
  } cases[] = {
      {"carrier lost", true, [this] { link.carrier = false; }},
      {"Alt-H in a local session", false, [this] { keyboard.TypeExtended(0x23); }},
      {"Alt-H, then the line drops", true,
       [this] {
         keyboard.TypeExtended(0x23);
         At(Elapsed() + 600, [this] { link.carrier = !link.dtrDropped; });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records::sessionInfo.remote = c.remote;
    link.carrier = true;
    link.dtrDropped = false;
    records::callerInfo.pageReason.clear();
    timetable.clear();
    const uint64_t from = Elapsed();
    At(from + 1000, c.end);
    if (c.remote)
      link.Type("need some help\r");
    else
      keyboard.Type("need some help\r");
    EXPECT_THROW(pageSysop(door, wiring.Page()), DoorExit);
    EXPECT_LT(Elapsed() - from, 2000u);
    EXPECT_FALSE(MarkerThere());
    EXPECT_EQ(ClaimMarker(marker, files, end), paging::MarkerClaim::created);  // the next page owns it again
    EXPECT_TRUE(MarkerThere());
    ReleaseMarker(marker);
  }
}

TEST(ProgramEnd, CleanUpsRunNewestFirstEachOnce) {
  std::vector<int> ran;
  platform::ProgramEnd end;
  (void)end.Add([&ran] { ran.push_back(1); });
  const int second = end.Add([&ran] { ran.push_back(2); });
  (void)end.Add([&ran] { ran.push_back(3); });
  end.Forget(second);
  end.RunCleanups();
  end.RunCleanups();
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));
}

}  // namespace
