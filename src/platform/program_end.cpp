#include "platform/program_end.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<void (*)()>& Cleanups() {
  static std::vector<void (*)()> cleanups;
  return cleanups;
}
}  // namespace

void AtProgramEnd(void (*cleanup)()) {
  auto& cleanups = Cleanups();
  if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end())
    cleanups.push_back(cleanup);
}

void ForgetAtProgramEnd(void (*cleanup)()) {
  auto& cleanups = Cleanups();
  cleanups.erase(std::remove(cleanups.begin(), cleanups.end(), cleanup), cleanups.end());
}

void RunProgramEndCleanups() {
  // Taken out first: a clean-up that ends up in EndProgram again finds the
  // list empty.
  std::vector<void (*)()> pending;
  pending.swap(Cleanups());
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)();
}
