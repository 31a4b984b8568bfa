#pragma once
// The one Host of the run: the machine services the door uses, set up by main
// from the -- options and replaced by fakes in unit tests.
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/link.h"
#include "platform/local_console.h"
#include "platform/processes.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"

struct Host {
  Clock* clock = nullptr;
  TextScreen* screen = nullptr;
  LocalConsole* console = nullptr;
  Link* link = nullptr;          // null in a local session
  Speaker* speaker = nullptr;
  Idle* idle = nullptr;
  Processes* processes = nullptr;
  // When set, EndProgram calls it first; unit-test fakes throw from it.
  void (*terminate)(int exitCode) = nullptr;
};

Host& TheHost();
void SetHost(const Host& host);

// Flushes the caller's output and shows the local screen; called before every
// wait and at every poll.
void FlushOutput(const Host& host);
[[noreturn]] void EndProgram(int exitCode);
