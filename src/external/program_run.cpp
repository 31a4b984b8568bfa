// Runs what the launcher prepared: on a pseudo-terminal relayed to the
// caller, or on the sysop's console.
#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/remote_link.h"
#include "external/program_launcher.h"
#include "platform/host.h"
#include "platform/program_relay.h"
#include "records/session_info.h"

namespace {

void ShowConsole() {
  const Host& host = TheHost();
  if (host.console && host.screen) host.console->Show(*host.screen);
}

// The program's standard error is for the sysop's eyes: a protocol
// program's progress must not land in the caller's stream.
RelayHooks SysopHooks() {
  RelayHooks hooks;
  hooks.errorOutput = [](std::string_view text) { LocalWrite(text); };
  hooks.tick = ShowConsole;
  return hooks;
}

uint16_t Start(ProgramRun& run, ProgramRun::Terminal terminal,
               std::unique_ptr<RunningProgram>& program) {
  run.terminal = terminal;
  StartResult started = TheHost().processes->Start(run);
  program = std::move(started.program);
  return started.failure;
}

uint16_t Finish(const RelayOutcome& outcome) {
  if (outcome.peerGone) CarrierLost();
  return outcome.result;
}

uint16_t OnCallerLine(ProgramRun& run, Link& link) {
  FlushOutput();
  std::unique_ptr<RunningProgram> program;
  if (uint16_t failure = Start(run, ProgramRun::Terminal::kPseudo, program)) return failure;
  RelayOutcome outcome;
  {
    LinkPeer peer(link);
    outcome = RelayProgram(*program, peer, SysopHooks());
  }
  program.reset();
  return Finish(outcome);
}

// While the sysop works in a program on the console, the door watches the
// caller's carrier; what the caller types meanwhile goes nowhere.
bool CallerStillThere() {
  while (ByteWaiting()) (void)ReceiveByte();
  return true;
}

uint16_t OnOwnTerminal(ProgramRun& run, LocalConsole& console) {
  FlushOutput();
  console.Suspend();
  std::unique_ptr<RunningProgram> program;
  uint16_t failure = Start(run, ProgramRun::Terminal::kLocal, program);
  RelayOutcome outcome;
  if (program) {
    const Host& host = TheHost();
    int lineFd = sessionInfo.remote && host.link ? host.link->PollFd() : -1;
    outcome = WaitForProgram(*program, lineFd, CallerStillThere);
    program.reset();
  }
  console.Resume();
  return failure ? failure : Finish(outcome);
}

// The console's client is the program's terminal, standard error and all;
// a client that leaves hangs the program up, and the door goes on.
uint16_t OnPassthrough(ProgramRun& run, LocalConsole& console) {
  RelayPeer* client = console.BeginPassthrough();
  if (!client) return kResultNoTerminal;
  std::unique_ptr<RunningProgram> program;
  run.errorApart = false;
  run.rawTerminal = false;
  uint16_t failure = Start(run, ProgramRun::Terminal::kPseudo, program);
  RelayOutcome outcome;
  RelayHooks hooks;
  hooks.tick = [] { (void)CallerStillThere(); };
  if (program) outcome = RelayProgram(*program, *client, hooks);
  program.reset();
  console.EndPassthrough();
  return failure ? failure : outcome.result;
}

}  // namespace

uint16_t RunProgram(ProgramRun& run, ProgramPlace place) {
  const Host& host = TheHost();
  if (place == ProgramPlace::kCallerLine && sessionInfo.remote && host.link)
    return OnCallerLine(run, *host.link);
  LocalConsole* console = host.console;
  switch (console ? console->ProgramTerminalKind() : LocalConsole::ProgramTerminal::kNone) {
    case LocalConsole::ProgramTerminal::kOwn: return OnOwnTerminal(run, *console);
    case LocalConsole::ProgramTerminal::kPassthrough: return OnPassthrough(run, *console);
    case LocalConsole::ProgramTerminal::kNone: break;
  }
  return kResultNoTerminal;
}

uint16_t RunCommandLine(std::string_view commandLine, ProgramPlace place,
                        const std::vector<std::string>* environment) {
  PreparedRun prepared = PrepareCommandLine(commandLine, *TheHost().processes);
  if (!prepared.run) {
    if (prepared.result == kResultNotFound) ReportError(prepared.missing + " not found!");
    return prepared.result;
  }
  if (environment) prepared.run->environment = *environment;
  return RunProgram(*prepared.run, place);
}
