#pragma once
// The machine services the door uses, started by main from the -- options
// and replaced by fakes in unit tests.
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/idle.h"
#include "platform/link.h"
#include "platform/local_console.h"
#include "platform/processes.h"
#include "platform/program_end.h"
#include "platform/setup_report.h"
#include "platform/speaker.h"
#include "core/text_screen.h"

namespace platform {

struct Host {
  Clock* clock = nullptr;
  core::TextScreen* screen = nullptr;
  LocalConsole* console = nullptr;
  Link* link = nullptr;          // null in a local session
  Speaker* speaker = nullptr;
  Idle* idle = nullptr;
  Processes* processes = nullptr;
  const Files* files = nullptr;  // DOS paths through the run's drive map
  ProgramEnd* end = nullptr;     // every way out of the process
  SetupReport* setup = nullptr;  // set-up errors for the terminal at the end
};

// Flushes the caller's output and shows the local screen; called before every
// wait and at every poll.
void FlushOutput(const Host& host);
// Ends the process through the host's ProgramEnd (without clean-ups when it
// has none).
[[noreturn]] void EndProgram(const Host& host, int exitCode);

}  // namespace platform
