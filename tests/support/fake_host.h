#pragma once
// A fixture that installs the fakes of the host services and resets the
// door's records, so unit tests run the door's code without a terminal.
#include <gtest/gtest.h>

#include "console/output/door_console.h"
#include "support/fake_devices.h"

// A door console over a fresh set of fakes (a fresh drive map too), the
// records at their start values, the built-in texts, the hot-keys and a fresh
// current directory.
class DoorTest : public ::testing::Test, protected FakeDevices {
 protected:
  void SetUp() override;
  void TearDown() override;
  void GoRemote();                       // remote session with the fake link
  std::string ScreenRow(int row) const;  // one local screen row, trailing blanks cut
  std::string TakeSent();                // the caller's bytes so far, then cleared
  void KeepLog();                        // the activity log in DOOR.LOG, one style
  std::string LogText();                 // what DOOR.LOG holds

  platform::Host host = FakeHost(*this);
  console::DoorConsole door{host};
  std::string tempDir;                   // a fresh directory, the current one
  std::string oldDir;
};
