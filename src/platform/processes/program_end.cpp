#include "platform/program_end.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

int ProgramEnd::Add(std::function<void()> cleanup) {
  pending_.push_back({++lastNumber_, std::move(cleanup)});
  return lastNumber_;
}

void ProgramEnd::Forget(int cleanup) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [cleanup](const Cleanup& c) { return c.number == cleanup; }),
                 pending_.end());
}

void ProgramEnd::RunCleanups() {
  // Taken out first: a clean-up that ends up in End again finds the list
  // empty.
  std::vector<Cleanup> pending;
  pending.swap(pending_);
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) it->run();
}

void ProgramEnd::End(int exitCode) {
  RunCleanups();
  if (terminate_) terminate_(exitCode);
  // Taken out first as well: the restore runs once however it ends.
  std::function<void()> restore;
  restore.swap(restore_);
  if (restore) restore();
  std::exit(exitCode);
}

}  // namespace platform
