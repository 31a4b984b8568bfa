#pragma once
// Clean-ups that must happen however the door ends (normal end, lost carrier,
// the sysop's hang-up, a termination signal): EndProgram runs them first.
#include <functional>

// Adds a clean-up; the number given back forgets it again.
[[nodiscard]] int AtProgramEnd(std::function<void()> cleanup);
// Adds a clean-up once: adding one that is registered already changes nothing.
void AtProgramEnd(void (*cleanup)());
// Removes a clean-up that is no longer needed.
void ForgetAtProgramEnd(int cleanup);
// Runs the registered clean-ups, newest first, each once, and empties the list.
void RunProgramEndCleanups();
