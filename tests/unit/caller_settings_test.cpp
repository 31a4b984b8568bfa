/*
 * Checks how a caller's options are found by name in kalvor.usr. A test writes the file, and
 * OptionsFor loads the options for one name into the global callerInfo and returns them as four
 * flags.
 */
#include <fstream>

#include "records/caller_info.h"
#include "session/caller_settings.h"
#include "session/switches.h"
#include "support/fake_host.h"

namespace {

class CallerSettingsTest : public DoorTest {
 protected:
  void WriteSettings(const std::string& text) { std::ofstream(tempDir + "/kalvor.usr", std::ios::binary) << text; }
  std::vector<bool> Options() const {
    // The Flags in the tables follow this order.
    return {records::callerInfo.notAvailable, records::callerInfo.noSound, records::callerInfo.alwaysPage, records::callerInfo.alwaysSound};
  }
  std::vector<bool> OptionsFor(const std::string& name) {
    // Starts from a fresh record, so options found for the name before do not carry over.
    records::callerInfo = records::CallerInfo{};
    records::callerInfo.userName = name;
    session::ReadCallerSettingsIntoCallerInfo(files);
    return Options();
  }
};

using Flags = std::vector<bool>;

TEST_F(CallerSettingsTest, FirstLineHoldingTheNameCounts) {
  // Mary Major stands in two lines: the first gives her flags, and /ALWAYSPAGE from the later one
  // must not show up. Names and switches are written in mixed case, as upper and lower case count
  // as equal.
  WriteSettings(
      "; sysop's list\r\n"
      "John Smith /nosound\r\n"
      "Mary Major /NOTAVAIL /AlwaysSound\r\n"
      "GUEST /alwayspage\r\n"
      "Mary Major /ALWAYSPAGE\r\n"
      "Zed /NOTAVAIL /NOSOUND /ALWAYSPAGE /ALWAYSSOUND");  // last line without a line end
  struct Case {
    std::string name;
    Flags flags;
  };
  const std::vector<Case> cases = {
      {"John Smith", {false, true, false, false}},
      {"JOHN SMI", {false, true, false, false}},  // part of the line is enough
      {"smith", {false, true, false, false}},
      {"Mary Major", {true, false, false, true}},
      {"GUEST", {false, false, true, false}},
      {"Zed", {true, true, true, true}},
      {"Nobody", {false, false, false, false}},
      {"", {false, false, false, false}},  // an empty name matches no line
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsFor(c.name), c.flags) << c.name;
}

TEST_F(CallerSettingsTest, MissingFileLeavesEveryonePagingNormally) {
  EXPECT_EQ(OptionsFor("John Smith"), (Flags{false, false, false, false}));
}

}  // namespace
