#pragma once
#include <cstdint>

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
void ReleaseTimeSlice();
