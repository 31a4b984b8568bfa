#include "machine/multitasker.h"

#include "machine/random.h"
#include "support/fake_host.h"

namespace {

struct Probes : MultitaskerProbes {
  bool desqView = false, topView = false, enhanced = false, f4 = false, standard = false, switcher = false,
       marked = false, int15 = false;
  uint8_t dosMajor = 7;
  bool DesqView226() override { return desqView; }
  bool TopView() override { return topView; }
  uint8_t DosMajorVersion() override { return dosMajor; }
  bool WindowsEnhanced() override { return enhanced; }
  bool AnswersF4() override { return f4; }
  bool WindowsStandard() override { return standard; }
  bool TaskSwitcher() override { return switcher; }
  bool MarkedInt15() override { return marked; }
  bool AnswersInt15Zero() override { return int15; }
};

TEST(Multitasker, FirstAnsweringProbeWins) {
  struct Case {
    Probes probes;
    uint8_t code;
  };
  auto with = [](auto change) {
    Probes p;
    change(p);
    return p;
  };
  const Case cases[] = {
      {Probes{}, 0},
      {with([](Probes& p) { p.desqView = p.topView = p.enhanced = true; }), 1},
      {with([](Probes& p) { p.topView = p.standard = true; }), 2},
      {with([](Probes& p) { p.dosMajor = 20; p.enhanced = true; }), 3},
      {with([](Probes& p) { p.enhanced = p.f4 = true; }), 4},
      {with([](Probes& p) { p.f4 = p.int15 = true; }), 5},
      {with([](Probes& p) { p.standard = p.switcher = true; }), 6},
      {with([](Probes& p) { p.switcher = p.marked = true; }), 7},
      {with([](Probes& p) { p.marked = p.int15 = true; }), 8},
      {with([](Probes& p) { p.int15 = true; p.dosMajor = 30; }), 9},
      {with([](Probes& p) { p.dosMajor = 30; }), 10},
  };
  for (const auto& c : cases) {
    Probes probes = c.probes;
    EXPECT_EQ(DetectMultitasker(probes), c.code);
  }
}

class TimeSliceTest : public DoorTest {};

TEST_F(TimeSliceTest, ThisHostIsPlainAndEveryCodeWaitsInIdle) {
  environmentCode = 9;
  DetectMultitasker();
  EXPECT_EQ(environmentCode, 0);
  for (uint8_t code = 0; code <= 11; ++code) {
    environmentCode = code;
    int waits = idle.waits;
    uint64_t before = clock.ms;
    ReleaseTimeSlice(7);
    EXPECT_EQ(idle.waits, waits + 1) << int(code);
    EXPECT_EQ(clock.ms - before, 7u);  // the loop's deadline reaches the wait
  }
}

TEST_F(TimeSliceTest, RandomSeedIsTheTimeOfDay) {
  clock.Set(12, 34, 56, 78);
  SeedRandomFromClock();
  EXPECT_EQ(RandomState(), 0x0C22384Eu);
}

}  // namespace
