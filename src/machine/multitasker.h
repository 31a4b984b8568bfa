#pragma once
#include <cstdint>

#include "platform/idle.h"

// Answers of the environment probes; on Linux every probe answers no.
struct MultitaskerProbes {
  virtual ~MultitaskerProbes() = default;
  virtual bool DesqView226() { return false; }
  virtual bool TopView() { return false; }
  virtual uint8_t DosMajorVersion() { return 7; }
  virtual bool WindowsEnhanced() { return false; }
  virtual bool AnswersF4() { return false; }
  virtual bool WindowsStandard() { return false; }
  virtual bool TaskSwitcher() { return false; }
  virtual bool MarkedInt15() { return false; }
  virtual bool AnswersInt15Zero() { return false; }
};

extern uint8_t environmentCode;

uint8_t DetectMultitasker(MultitaskerProbes& probes);
void DetectMultitasker();
// Gives the time slice back until input comes or a deadline passes: the
// loop's own (milliseconds of the door's clock) or one of the host's.
void ReleaseTimeSlice(int maxMilliseconds = Idle::kNoDeadline);
