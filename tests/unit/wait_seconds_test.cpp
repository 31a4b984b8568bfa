/*
 * Runs the timed wait against a fake clock and a fake remote link, checking how many BIOS ticks
 * and milliseconds it takes, also over midnight, and that a lost carrier ends it early with
 * DoorExit.
 */
#include "console/keys/wait_seconds.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class WaitSecondsTest : public DoorTest {};

TEST_F(WaitSecondsTest, LastsEighteenTicksASecondAlsoAcrossMidnight) {
  struct Case {
    int hour, minute, second, hundredths;
    uint8_t seconds;
  };
  const Case cases[] = {{12, 0, 0, 0, 1}, {12, 0, 0, 0, 0}, {23, 59, 59, 50, 2}, {23, 59, 59, 99, 1}};
  keyboard.Type("k");
  for (const auto& c : cases) {
    clock.Set(c.hour, c.minute, c.second, c.hundredths);
    uint32_t startTicks = clock.BiosTicks();
    uint64_t startMs = clock.ms;
    WaitSeconds(door, c.seconds);
    // The added day keeps the unsigned subtraction from going below zero once the clock has
    // wrapped: a start of 86399500 and an end of 1500 give 2000 ms.
    uint64_t elapsedMs = (clock.ms + 86400000ull - startMs) % 86400000ull;
    uint32_t elapsedTicks = (clock.BiosTicks() + platform::kTicksPerDay - startTicks) % platform::kTicksPerDay;
    EXPECT_GE(elapsedTicks, c.seconds * 18u);
    EXPECT_LE(elapsedTicks, c.seconds * 18u + 1);
    // Eighteen ticks of about 54.925 ms make 988.66 ms; the slack of 60 ms is a little over one
    // tick.
    EXPECT_NEAR(static_cast<double>(elapsedMs), c.seconds * 988.66, 60.0);
  }
  EXPECT_EQ(keyboard.keys.size(), 1u);  // it sleeps; keys are not taken
}

TEST_F(WaitSecondsTest, NoticesALostCarrier) {
  GoRemote();
  link.carrier = false;
  EXPECT_THROW(WaitSeconds(door, 1), DoorExit);
  EXPECT_LT(clock.ms - 12ull * 3600 * 1000, 100u);
  EXPECT_EQ(ScreenRow(1), "Carrier lost, returning to board...");
}

}  // namespace
