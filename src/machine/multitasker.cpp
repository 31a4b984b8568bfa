#include "machine/multitasker.h"

#include <array>

#include "platform/host.h"

uint8_t environmentCode = 0;

// The environments in the order they are tested; the first that answers wins.
uint8_t DetectMultitasker(MultitaskerProbes& probes) {
  if (probes.DesqView226()) return 1;
  if (probes.TopView()) return 2;
  if (probes.DosMajorVersion() == 20) return 3;
  if (probes.WindowsEnhanced()) return 4;
  if (probes.AnswersF4()) return 5;
  if (probes.WindowsStandard()) return 6;
  if (probes.TaskSwitcher()) return 7;
  if (probes.MarkedInt15()) return 8;
  if (probes.AnswersInt15Zero()) return 9;
  if (probes.DosMajorVersion() == 30) return 10;
  return 0;
}

void DetectMultitasker() {
  MultitaskerProbes thisHost;
  environmentCode = DetectMultitasker(thisHost);
}

namespace {

// On this host the operating system schedules: every environment's way of
// giving the slice back becomes a short wait in Idle on the line and the
// keyboard, until the next deadline.
void WaitInIdle(int maxMilliseconds) {
  if (Idle* idle = TheHost().idle) idle->Wait(maxMilliseconds);
}

using SliceRelease = void (*)(int);
constexpr std::array<SliceRelease, 11> kReleaseByCode = {
    WaitInIdle,  // 0 plain DOS: DOS idle interrupt
    WaitInIdle,  // 1 DESQview: pause
    WaitInIdle,  // 2 TopView interface: begin critical, pause, end critical
    WaitInIdle,  // 3 OS/2: multiplex release
    WaitInIdle,  // 4 Windows enhanced: multiplex release
    WaitInIdle,  // 5 DOS function F4h: its interrupt
    WaitInIdle,  // 6 Windows real or standard: DOS idle interrupt
    WaitInIdle,  // 7 DOS task switcher: DOS idle interrupt
    WaitInIdle,  // 8 marked interrupt 15h: its pause
    WaitInIdle,  // 9 interrupt 15h answering 0798h: DOS idle interrupt
    WaitInIdle,  // 10 major version 30: nothing on DOS; a wait here
};

}  // namespace

void ReleaseTimeSlice(int maxMilliseconds) {
  kReleaseByCode[environmentCode < kReleaseByCode.size() ? environmentCode : 0](maxMilliseconds);
}
