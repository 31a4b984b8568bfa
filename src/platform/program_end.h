#pragma once
// Clean-ups that must happen however the door ends (normal end, lost carrier,
// the sysop's hang-up, a termination signal): End runs them first, then the
// host's restore, and ends the process.
#include <functional>
#include <vector>

namespace platform {

class ProgramEnd {
 public:
  // Adds a clean-up; the number given back forgets it again.
  [[nodiscard]] int Add(std::function<void()> cleanup);
  // Removes a clean-up that is no longer needed.
  void Forget(int cleanup);
  // Runs the registered clean-ups, newest first, each once, and empties the list.
  void RunCleanups();
  // What puts the host back (the caller's last output, the speaker, the
  // terminals); End runs it after the clean-ups.
  void SetRestore(std::function<void()> restore) { restore_ = std::move(restore); }
  // When set, End calls it after the clean-ups; unit-test fakes throw from it.
  void SetTerminate(void (*terminate)(int exitCode)) { terminate_ = terminate; }
  [[noreturn]] void End(int exitCode);

 private:
  struct Cleanup {
    int number;
    std::function<void()> run;
  };
  int lastNumber_ = 0;
  std::vector<Cleanup> pending_;
  std::function<void()> restore_;
  void (*terminate_)(int) = nullptr;
};

}  // namespace platform
