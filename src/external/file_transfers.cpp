// The sysop's file transfers through the configured protocol programs, which
// talk to the caller on a socket relayed to the line.
#include "external/file_transfers.h"
#include "external/expand_template.h"
#include "external/program_run.h"

#include <memory>
#include <optional>
#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/output/remote_link.h"
#include "console/text/bottom_prompt.h"
#include "console/text/edit_line.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "platform/files.h"
#include "platform/receive_directory.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace external {

namespace {

constexpr uint16_t kSendingText = 8;
constexpr uint16_t kWaitingForUploadText = 9;
constexpr uint8_t kMaxDirectoryLength = 67;


void KeepUploads(console::DoorConsole& door, std::unique_ptr<platform::ReceiveDirectory>& receiving) {
  for (const platform::ReceiveDirectory::Refused& refused : receiving->MoveIntoDownloads().refused)
    LogEvent(door, 2, "Upload not kept (" + refused.reason + "): " + refused.name);
  receiving.reset();
}

void RunProtocol(console::DoorConsole& door, const std::string& commandLine, int directoryFd = -1) {
  console::PhaseScope phase(door, console::DoorPhase::kProgram);
  (void)RunCommandLine(door, commandLine, ProgramPlace::kCallerStream, nullptr, directoryFd);
  (void)OpenLink(door);
}

// The receive program runs in a private directory of its own inside the
// download directory (the current one when none is set), which is also its
// %F; what it leaves there is moved into the download directory after, and
// what cannot be is logged. A download directory that is missing, a link or
// not writable skips the run.
void ReceiveInto(console::DoorConsole& door, std::string_view directory) {
  std::optional<std::string> found = door.host.files->FindExisting(directory.empty() ? "." : directory);
  if (!found) {
    ReportError(door, "Cannot receive into " + std::string(directory));
    return;
  }
  core::Result<std::unique_ptr<platform::ReceiveDirectory>> made = platform::ReceiveDirectory::Make(*found);
  if (!made) {
    ReportError(door, "Cannot receive into " + std::string(directory) + ": " + made.error());
    return;
  }
  std::unique_ptr<platform::ReceiveDirectory> receiving = std::move(made).value();
  // An end meanwhile (a lost carrier) keeps what arrived, as the program
  // would have, once the program is gone.
  const int cleanup = door.host.end->Add([&door, &receiving] {
    door.host.processes->HangUpAll();
    KeepUploads(door, receiving);
  });
  RunProtocol(door, ExpandTemplate(records::chatConfig.receiveCommand, receiving->Path()), receiving->Fd());
  door.host.end->Forget(cleanup);
  KeepUploads(door, receiving);
}

}  // namespace

void SendFiles(console::DoorConsole& door) {
  NoticeLine(door, kSendingText);
  const console::BottomPrompt before = OpenBottomPrompt(door, "File(s) to send : ");
  core::Text<255> files;
  EditLocalLine(door, files, 255);
  if (!files.empty() && records::sessionInfo.remote && !records::chatConfig.sendCommand.empty()) {
    SetWholeScreenWindow(door);
    std::string commandLine = ExpandTemplate(records::chatConfig.sendCommand, files);
    DrawStatusLine(door);
    RunProtocol(door, commandLine);
  }
  CloseBottomPrompt(door, before, console::BottomRowAfter::kCleared);
}

void ReceiveFiles(console::DoorConsole& door, bool automatic) {
  NoticeLine(door, kWaitingForUploadText);
  core::Text<255> directory = records::chatConfig.receiveDir;
  std::optional<console::BottomPrompt> before;
  if (!automatic) {
    before = OpenBottomPrompt(door, "Directory : ");
    EditLocalLine(door, directory, kMaxDirectoryLength);
  }
  if (records::sessionInfo.remote && !records::chatConfig.receiveCommand.empty()) {
    SetWholeScreenWindow(door);
    ReceiveInto(door, directory);
  }
  if (before) {
    CloseBottomPrompt(door, *before, console::BottomRowAfter::kCleared);
    return;
  }
  // The automatic receive has no prompt to close; the status rows are still
  // kept out of the window.
  SetWindowAboveStatus(door);
  DrawStatusLine(door);
}

}  // namespace external
