// The sysop's file transfers through the configured protocol programs, which
// talk to the caller on a pseudo-terminal relayed to the line.
#include "external/file_transfers.h"
#include "external/expand_template.h"
#include "external/program_run.h"

#include <optional>
#include <string>

#include "console/activity_log.h"
#include "console/bottom_prompt.h"
#include "console/door_console.h"
#include "console/edit_line.h"
#include "console/input.h"
#include "console/remote_link.h"
#include "console/status_line.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace {

constexpr uint16_t kSendingText = 8;
constexpr uint16_t kWaitingForUploadText = 9;
constexpr uint8_t kMaxDirectoryLength = 67;

void WholeScreenWindow(DoorConsole& door) { LocalScreen(door).SetWindow(1, 1, door.console.screenColumns, door.console.screenRows); }

void RunProtocol(DoorConsole& door, const std::string& commandLine) {
  PhaseScope phase(door, DoorPhase::kProgram);
  (void)RunCommandLine(door, commandLine);
  (void)OpenLink(door);
}

// The receive program runs in the download directory. One that cannot be
// entered, or written into, skips the run; so does a way back that is gone
// afterwards, where the door then stays.
void ReceiveInto(DoorConsole& door, std::string_view directory) {
  std::string commandLine = ExpandTemplate(chatConfig.receiveCommand, directory);
  if (directory.empty()) return RunProtocol(door, commandLine);
  std::optional<std::string> before = CurrentDirectory();
  if (!door.host.files->IsWritableDirectory(directory) || !before || !door.host.files->ChangeDirectory(directory)) {
    ReportError(door, "Cannot receive into " + std::string(directory));
    return;
  }
  RunProtocol(door, commandLine);
  if (!door.host.files->ChangeDirectory(*before)) ReportError(door, "Cannot return to " + *before);
}

}  // namespace

void SendFiles(DoorConsole& door) {
  NoticeLine(door, kSendingText);
  const BottomPrompt before = OpenBottomPrompt(door, "File(s) to send : ");
  Text<255> files;
  EditLocalLine(door, files, 255);
  if (!files.empty() && sessionInfo.remote && !chatConfig.sendCommand.empty()) {
    WholeScreenWindow(door);
    std::string commandLine = ExpandTemplate(chatConfig.sendCommand, files);
    DrawStatusLine(door);
    RunProtocol(door, commandLine);
  }
  CloseBottomPrompt(door, before, BottomRowAfter::kCleared);
}

void ReceiveFiles(DoorConsole& door, bool automatic) {
  NoticeLine(door, kWaitingForUploadText);
  Text<255> directory = chatConfig.receiveDir;
  std::optional<BottomPrompt> before;
  if (!automatic) {
    before = OpenBottomPrompt(door, "Directory : ");
    EditLocalLine(door, directory, kMaxDirectoryLength);
  }
  if (sessionInfo.remote && !chatConfig.receiveCommand.empty()) {
    WholeScreenWindow(door);
    ReceiveInto(door, directory);
  }
  if (before) {
    CloseBottomPrompt(door, *before, BottomRowAfter::kCleared);
    return;
  }
  // The automatic receive has no prompt to close; the status rows are still
  // kept out of the window.
  LocalScreen(door).SetWindow(1, 1, door.console.screenColumns, door.console.screenRows - 2);
  DrawStatusLine(door);
}
