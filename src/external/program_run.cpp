#include "external/program_run.h"

// Runs what the launcher prepared: on a pseudo-terminal or a socket relayed
// to the caller, or on the sysop's console.
#include <string>

#include "console/keys/input.h"
#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/output/remote_link.h"
#include "external/program_search.h"
#include "platform/host.h"
#include "platform/program_relay.h"
#include "records/session_info.h"

namespace external {

namespace {

// The program's standard error is for the sysop's eyes: a protocol
// program's progress must not land in the caller's stream. The console is
// served as while output waits (Alt-H hangs up the program, then the
// caller), and a protocol program's run that moves nothing for the line's
// stall limit ends; an editor may wait for a caller who thinks.
platform::RelayHooks SysopHooks(console::DoorConsole& door, const platform::Link& link, platform::ProgramRun::Terminal line) {
  platform::RelayHooks hooks;
  hooks.errorOutput = [&door](std::string_view text) { LocalWrite(door, text); };
  hooks.tick = [&door] { ServeConsoleWhileBusy(door); };
  hooks.consoleFd = door.host.console ? door.host.console->PollFd() : -1;
  hooks.end = door.host.end;
  if (line == platform::ProgramRun::Terminal::kSocket) hooks.stallSeconds = link.StallLimit();
  return hooks;
}

uint16_t Start(console::DoorConsole& door, platform::ProgramRun& run, platform::ProgramRun::Terminal terminal,
               std::unique_ptr<platform::RunningProgram>& program) {
  run.terminal = terminal;
  platform::StartResult started = door.host.processes->Start(run);
  program = std::move(started.program);
  if (!program) ReportError(door, "Cannot start " + run.path + ": " + started.reason);
  return started.failure;
}

// A run that stalled counts as a lost carrier, as a line that takes nothing.
uint16_t Finish(console::DoorConsole& door, const platform::RelayOutcome& outcome) {
  if (outcome.stalled) {
    LogEvent(door, 2, "No data either way for " + std::to_string(door.host.link->StallLimit()) + " seconds, program hung up");
    DropDtr(door);
  }
  if (outcome.peerGone || outcome.stalled) CarrierLost(door);
  return outcome.result;
}

uint16_t OnCallerLine(console::DoorConsole& door, platform::ProgramRun& run, platform::ProgramRun::Terminal line, platform::Link& link) {
  FlushOutput(door.host);
  std::unique_ptr<platform::RunningProgram> program;
  if (uint16_t failure = Start(door, run, line, program)) return failure;
  platform::RelayOutcome outcome;
  {
    platform::LinkPeer peer(link);
    outcome = RelayProgram(*program, peer, SysopHooks(door, link, line));
  }
  program.reset();
  return Finish(door, outcome);
}

// While the sysop works in a program on the console, the door watches the
// caller's carrier; what the caller types meanwhile goes nowhere.
bool CallerStillThere(console::DoorConsole& door) {
  for (std::size_t n = 0; n < console::kMaxDiscardedInput && ByteWaiting(door); ++n) (void)ReceiveByte(door);
  return true;
}

uint16_t OnOwnTerminal(console::DoorConsole& door, platform::ProgramRun& run, platform::LocalConsole& console) {
  FlushOutput(door.host);
  console.Suspend();
  std::unique_ptr<platform::RunningProgram> program;
  uint16_t failure = Start(door, run, platform::ProgramRun::Terminal::kLocal, program);
  platform::RelayOutcome outcome;
  if (program) {
    const platform::Host& host = door.host;
    int lineFd = records::sessionInfo.remote && host.link ? host.link->PollFd() : -1;
    outcome = WaitForProgram(*program, lineFd, [&door] { return CallerStillThere(door); }, host.end);
    program.reset();
  }
  console.Resume();
  return failure ? failure : Finish(door, outcome);
}

// The console's client is the program's terminal, standard error and all;
// a client that leaves hangs the program up, and the door goes on.
uint16_t OnPassthrough(console::DoorConsole& door, platform::ProgramRun& run, platform::LocalConsole& console) {
  platform::RelayPeer* client = console.BeginPassthrough();
  if (!client) return kResultNoTerminal;
  std::unique_ptr<platform::RunningProgram> program;
  run.errorApart = false;
  run.rawTerminal = false;
  uint16_t failure = Start(door, run, platform::ProgramRun::Terminal::kPseudo, program);
  platform::RelayOutcome outcome;
  platform::RelayHooks hooks;
  hooks.tick = [&door] { (void)CallerStillThere(door); };
  hooks.end = door.host.end;
  if (program) outcome = RelayProgram(*program, *client, hooks);
  program.reset();
  console.EndPassthrough();
  return failure ? failure : outcome.result;
}

}  // namespace

uint16_t RunProgram(console::DoorConsole& door, platform::ProgramRun& run, ProgramPlace place) {
  const platform::Host& host = door.host;
  if (place != ProgramPlace::kSysopConsole && records::sessionInfo.remote && host.link) {
    const bool stream = place == ProgramPlace::kCallerStream;
    return OnCallerLine(door, run, stream ? platform::ProgramRun::Terminal::kSocket : platform::ProgramRun::Terminal::kPseudo, *host.link);
  }
  platform::LocalConsole* console = host.console;
  switch (console ? console->ProgramTerminalKind() : platform::LocalConsole::ProgramTerminal::kNone) {
    case platform::LocalConsole::ProgramTerminal::kOwn: return OnOwnTerminal(door, run, *console);
    case platform::LocalConsole::ProgramTerminal::kPassthrough: return OnPassthrough(door, run, *console);
    case platform::LocalConsole::ProgramTerminal::kNone: break;
  }
  return kResultNoTerminal;
}

PreparedRun PrepareReported(console::DoorConsole& door, std::string_view commandLine) {
  PreparedRun prepared = PrepareCommandLine(*door.host.files, commandLine, *door.host.processes);
  if (!prepared.run && prepared.result == kResultNotFound) ReportError(door, prepared.missing + " not found!");
  return prepared;
}

uint16_t RunCommandLine(console::DoorConsole& door, std::string_view commandLine, ProgramPlace place,
                        const std::vector<std::string>* environment, int directoryFd) {
  PreparedRun prepared = PrepareReported(door, commandLine);
  if (!prepared.run) return prepared.result;
  if (environment) prepared.run->environment = *environment;
  prepared.run->directoryFd = directoryFd;
  return RunProgram(door, *prepared.run, place);
}

}  // namespace external
