#include "platform/local_console/console_none.h"

// The console of a door run without a sysop's screen or keyboard.

namespace platform {

namespace {

class NoConsole : public LocalConsole {
 public:
  void Show(const core::TextScreen&) override {}
  bool KeyAvailable() override { return false; }
  // Never called after KeyAvailable() said no; should it be, Enter ends the
  // wait instead of blocking forever.
  uint8_t ReadKey() override { return 13; }
  ShiftFlags Shift() override { return {}; }
  int PollFd() const override { return -1; }
};

}  // namespace

std::unique_ptr<LocalConsole> MakeNoConsole() { return std::make_unique<NoConsole>(); }

}  // namespace platform
