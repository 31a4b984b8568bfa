/*
 * Checks on a fake host that releasing the time slice makes one idle wait, which moves the clock
 * by exactly the deadline, and that the random seed packs the time of day.
 */
#include "machine/multitasker.h"

#include "machine/random.h"
#include "machine/random_seed.h"
#include "support/fake_host.h"

namespace {

class TimeSliceTest : public DoorTest {};

TEST_F(TimeSliceTest, ReleasingTheSliceWaitsInIdleUntilTheLoopsDeadline) {
  for (int deadline : {7, 1, 30}) {
    int waits = idle.waits;
    uint64_t before = clock.ms;
    ReleaseTimeSlice(host, deadline);
    EXPECT_EQ(idle.waits, waits + 1);
    EXPECT_EQ(clock.ms - before, static_cast<uint64_t>(deadline));
  }
}

TEST_F(TimeSliceTest, RandomSeedIsTheTimeOfDay) {
  clock.Set(12, 34, 56, 78);
  // From the high byte down: 12 is 0x0C, 34 is 0x22, 56 is 0x38 and 78 is 0x4E.
  EXPECT_EQ(RandomFromClock(clock).State(), 0x0C22384Eu);
}

}  // namespace
