#include <string>

#include "paging/availability.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "support/fake_host.h"

namespace {

class AvailabilityTest : public DoorTest {
 protected:
  void At(uint8_t dayOfWeek, int hour, int minute) {
    clock.dayOfWeek = dayOfWeek;
    clock.Set(hour, minute, 30);
  }
};

// One bit per quarter hour: day × 96 + hour × 4 + minute div 15, bit 0 the
// least significant of each byte.
TEST_F(AvailabilityTest, TheWeeklyMapHasOneBitPerQuarterHour) {
  const struct {
    unsigned index;  // the only bit set
    uint8_t day;
    int hour, minute;
    bool available;
  } cases[] = {
      {0, 0, 0, 0, true},        // Sunday midnight: bit 0 of byte 0
      {0, 0, 0, 15, false},
      {0, 6, 23, 59, false},
      {671, 6, 23, 59, true},    // Saturday's last quarter: bit 7 of byte 83
      {671, 6, 23, 44, false},
      {267, 2, 18, 45, true},    // Tuesday 18:45 to 18:59
      {267, 2, 18, 59, true},
      {267, 2, 18, 44, false},
      {267, 2, 19, 0, false},
      {267, 3, 18, 45, false},   // Wednesday
      {9, 0, 2, 15, true},       // bit 1 of byte 1
      {9, 0, 2, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    records::chatConfig.availabilityMap.fill(0);
    records::chatConfig.availabilityMap[c.index / 8] = static_cast<uint8_t>(1u << (c.index % 8));
    At(c.day, c.hour, c.minute);
    EXPECT_EQ(paging::sysopAvailable(door), c.available);
  }
}

// The file's first character overrides the map when it is one of the two
// marks (Scroll Lock included); anything else leaves the map to decide.
TEST_F(AvailabilityTest, TheAvailabilityFileDecidesFirst) {
  const struct {
    const char* what;
    const char* content;  // nullptr: no file
    bool mapSays, scrollLock;
    bool available;
  } cases[] = {
      {"available mark", "3 sysop is in\r\n", false, false, true},
      {"available mark beats Scroll Lock", "3", true, true, true},
      {"unavailable mark", "2\r\n", true, false, false},
      {"another first character", "x3\r\n", true, false, true},
      {"another first character, map says no", "x", false, false, false},
      {"an empty first line", "\r\n3\r\n", false, false, false},
      {"an empty file", "", true, false, true},
      {"no file", nullptr, true, false, true},
      {"no file, Scroll Lock", nullptr, true, true, false},
  };
  records::chatConfig.availabilityFile = "SYSOP.NOW";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("SYSOP.NOW");
    if (c.content) {
      ASSERT_TRUE(files.ReplaceFile("SYSOP.NOW", c.content));
    }
    records::chatConfig.availabilityMap.fill(c.mapSays ? 0xFF : 0x00);
    keyboard.shift.scrollLock = c.scrollLock;
    EXPECT_EQ(paging::sysopAvailable(door), c.available);
  }

  // The marks are configured.
  records::chatConfig.availableChar = 'Y';
  records::chatConfig.unavailableChar = 'N';
  keyboard.shift.scrollLock = false;
  const struct {
    const char* content;
    bool mapSays, available;
  } marks[] = {{"Y", false, true}, {"N", true, false}, {"3", false, false}, {"2", true, true}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.content);
    ASSERT_TRUE(files.ReplaceFile("SYSOP.NOW", m.content));
    records::chatConfig.availabilityMap.fill(m.mapSays ? 0xFF : 0x00);
    EXPECT_EQ(paging::sysopAvailable(door), m.available);
  }
}

TEST_F(AvailabilityTest, ScrollLockMakesTheSysopUnavailableUnlessIgnored) {
  const struct {
    bool scrollLock;
    uint8_t ignored;
    bool available;
  } cases[] = {
      {false, 0, true}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {false, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scrollLock << " " << int(c.ignored));
    keyboard.shift.scrollLock = c.scrollLock;
    records::chatConfig.scrollLockIgnored = c.ignored;
    EXPECT_EQ(paging::sysopAvailable(door), c.available);
  }
  // Outside the hours Scroll Lock changes nothing.
  records::chatConfig.availabilityMap.fill(0);
  records::chatConfig.scrollLockIgnored = 1;
  EXPECT_FALSE(paging::sysopAvailable(door));
}

}  // namespace
