#include "platform/program_end.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
struct Cleanup {
  int number;
  std::function<void()> run;
  void (*function)() = nullptr;   // when added as a plain function
};

// The clean-ups belong to the process, as the signals that end it do.
struct Cleanups {
  int lastNumber = 0;
  std::vector<Cleanup> pending;
};
Cleanups& TheCleanups() {
  static Cleanups cleanups;
  return cleanups;
}
}  // namespace

int AtProgramEnd(std::function<void()> cleanup) {
  Cleanups& cleanups = TheCleanups();
  cleanups.pending.push_back({++cleanups.lastNumber, std::move(cleanup)});
  return cleanups.lastNumber;
}

void AtProgramEnd(void (*cleanup)()) {
  Cleanups& cleanups = TheCleanups();
  for (const Cleanup& c : cleanups.pending)
    if (c.function == cleanup) return;
  cleanups.pending.push_back({++cleanups.lastNumber, cleanup, cleanup});
}

void ForgetAtProgramEnd(int cleanup) {
  auto& pending = TheCleanups().pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(), [cleanup](const Cleanup& c) { return c.number == cleanup; }),
                pending.end());
}

void RunProgramEndCleanups() {
  // Taken out first: a clean-up that ends up in EndProgram again finds the
  // list empty.
  std::vector<Cleanup> pending;
  pending.swap(TheCleanups().pending);
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) it->run();
}
