#include "external/dos_shell.h"

// The sysop's shell: the command processor on the sysop's console while the
// caller waits, with a prompt that says how to come back.
#include <optional>
#include <string>
#include <vector>

#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "core/formatters.h"
#include "external/program_search.h"
#include "external/program_run.h"
#include "core/cp437.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/session_info.h"

namespace external {

namespace {

constexpr uint16_t kJumpingText = 3;
constexpr uint16_t kReturnedText = 4;

// Whether the sysop's terminal speaks UTF-8: the locale's character set, as
// the first of LC_ALL, LC_CTYPE and LANG that is set names it.
bool Utf8Terminal(const platform::Processes& processes) {
  for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = core::UpperText(processes.Variable(name).value_or(""));
    if (value.empty()) continue;
    return value.find("UTF-8") != std::string::npos || value.find("UTF8") != std::string::npos;
  }
  return false;
}

// How to come back, in the terminal's character set: the arrow is CP437
// C4h D9h, which a UTF-8 terminal shows only as UTF-8.
std::string ComeBackHint(const platform::Processes& processes) {
  std::string hint = "Type Exit <\xC4\xD9 to return to " + std::string(records::sessionInfo.programTitle.view().substr(0, 6));
  return Utf8Terminal(processes) ? core::Cp437TextToUtf8(hint) : hint;
}

// The door's environment with the shell's PROMPT: the hint, a line break
// ($_) and the sysop's own prompt.
std::vector<std::string> ShellEnvironment(const platform::Processes& processes, const std::string& hint) {
  std::string prompt = "PROMPT=" + hint + "$_" + processes.Variable("PROMPT").value_or("");
  std::vector<std::string> environment;
  for (std::string& entry : processes.Environment())
    if (entry.rfind("PROMPT=", 0) != 0) environment.push_back(std::move(entry));
  environment.push_back(prompt);
  return environment;
}

bool ConsoleCanRunAShell(const platform::Host& host) {
  const platform::LocalConsole* local = host.console;
  return local && local->ProgramTerminalKind() != platform::LocalConsole::ProgramTerminal::kNone;
}

// POSIX shells read no PROMPT: the hint is shown on the terminal before
// the shell starts, too.
void RunShell(console::DoorConsole& door, platform::ProgramRun& run) {
  core::TextScreen& screen = LocalScreen(door);
  const core::TextScreen saved = screen;
  screen.SetAttribute(0x07);
  SetWholeScreenWindow(door);
  screen.ClearWindow();
  std::optional<std::string> directory = platform::CurrentDirectory();
  const std::string hint = ComeBackHint(*door.host.processes);
  run.environment = ShellEnvironment(*door.host.processes, hint);
  run.greeting = hint + "\r\n";
  (void)RunProgram(door, run, ProgramPlace::kSysopConsole);

  if (directory && !door.host.files->ChangeDirectory(*directory)) LogEvent(door, 2, "Cannot return to " + *directory);
  screen.RestoreFrom(saved);
}

}  // namespace

void DosShell(console::DoorConsole& door) {
  if (!ConsoleCanRunAShell(door.host)) {
    core::TextScreen& screen = LocalScreen(door);
    screen.SetWindow(1, ScreenRows(door), ScreenColumns(door), ScreenRows(door));
    screen.SetAttribute(0x70);
    screen.ClearWindow();
    screen.Write("No DOS shell without a local console");
    SetWindowAboveStatus(door);
    LogEvent(door, 6, "No DOS shell without a local console");
    return;
  }
  console::PhaseScope phase(door, console::DoorPhase::kShell);
  PutLine(door, "");
  core::TextScreen& screen = LocalScreen(door);
  const int row = screen.CursorY();
  NoticeLine(door, kJumpingText);
  LogEvent(door, 6, "SysOp shelled to DOS");

  // A missing command processor is reported on the door's own screen,
  // which the sysop sees; the shell's cleared one would be drawn over.
  const platform::Processes& processes = *door.host.processes;
  PreparedRun prepared = PrepareReported(door, CommandProcessorLine(processes));
  if (prepared.run) RunShell(door, *prepared.run);
  RequestStatusRedraw(door);
  DrawStatusLine(door);
  MoveCursor(door, 1, static_cast<uint8_t>(row));
  NoticeLine(door, kReturnedText);
  LogEvent(door, 6, "SysOp back from DOS");
}

}  // namespace external
