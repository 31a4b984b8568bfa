#include "external/dos_shell.h"

// The sysop's shell: the command processor on the sysop's console while the
// caller waits, with a prompt that says how to come back.
#include <optional>
#include <string>
#include <vector>

#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/status_line.h"
#include "external/program_search.h"
#include "external/program_run.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/session_info.h"

namespace {

constexpr uint16_t kJumpingText = 3;
constexpr uint16_t kReturnedText = 4;

// The door's environment with the shell's PROMPT: how to come back, a line
// break ($_) and the sysop's own prompt. The arrow is CP437 C4h D9h.
std::vector<std::string> ShellEnvironment(const Processes& processes) {
  std::string title(sessionInfo.programTitle.view().substr(0, 6));
  std::string prompt = "PROMPT=Type Exit <\xC4\xD9 to return to " + title + "$_" +
                       processes.Variable("PROMPT").value_or("");
  std::vector<std::string> environment;
  for (std::string& entry : processes.Environment())
    if (entry.rfind("PROMPT=", 0) != 0) environment.push_back(std::move(entry));
  environment.push_back(prompt);
  return environment;
}

bool ConsoleCanRunAShell(DoorConsole& door) {
  const LocalConsole* local = door.host.console;
  return local && local->ProgramTerminalKind() != LocalConsole::ProgramTerminal::kNone;
}

}  // namespace

void DosShell(DoorConsole& door) {
  if (!ConsoleCanRunAShell(door)) {
    TextScreen& screen = LocalScreen(door);
    screen.SetWindow(1, door.console.screenRows, door.console.screenColumns, door.console.screenRows);
    screen.SetAttribute(0x70);
    screen.ClearWindow();
    screen.Write("No DOS shell without a local console");
    screen.SetWindow(1, 1, door.console.screenColumns, door.console.screenRows - 2);
    LogEvent(door, 6, "No DOS shell without a local console");
    return;
  }
  PhaseScope phase(door, DoorPhase::kShell);
  PutLine(door, "");
  TextScreen& screen = LocalScreen(door);
  const int row = screen.CursorY();
  NoticeLine(door, kJumpingText);
  LogEvent(door, 6, "SysOp shelled to DOS");

  const TextScreen saved = screen;
  screen.SetAttribute(0x07);
  screen.SetWindow(1, 1, door.console.screenColumns, door.console.screenRows);
  screen.ClearWindow();
  std::optional<std::string> directory = CurrentDirectory();
  const Processes& processes = *door.host.processes;
  std::vector<std::string> environment = ShellEnvironment(processes);
  (void)RunCommandLine(door, CommandProcessorLine(processes), ProgramPlace::kSysopConsole, &environment);

  if (directory && !door.host.files->ChangeDirectory(*directory)) LogEvent(door, 2, "Cannot return to " + *directory);
  screen.RestoreFrom(saved);
  door.status.statusRefreshDue = true;
  DrawStatusLine(door);
  MoveCursor(door, 1, static_cast<uint8_t>(row));
  NoticeLine(door, kReturnedText);
  LogEvent(door, 6, "SysOp back from DOS");
}
