#include "session/driver.h"

#include <string>

#include "chat/chat.h"
#include "console/keys/input.h"
#include "console/keys/wait_seconds.h"
#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/output/remote_link.h"
#include "console/text/console_start.h"
#include "console/text/pager.h"
#include "paging/page.h"
#include "platform/files.h"
#include "platform/held_marker.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/records.h"
#include "records/session_info.h"
#include "session/caller_settings.h"
#include "session/configuration.h"
#include "session/drop_files.h"
#include "session/hot_keys.h"
#include "session/identity.h"
#include "session/language.h"
#include "session/node_claim.h"
#include "session/state_report.h"
#include "session/switches.h"
#include "session/wiring.h"

namespace session {

namespace {

constexpr unsigned kChimeHertz = 1000;
constexpr uint8_t kEarlyErrorSeconds = 3;
// The greeting without an HLO file.
constexpr std::string_view kDefaultGreeting = "Hi \x13" "3!";

// The program directory keeps its trailing separator.
std::string HomeDirectory(const std::string& programPath) {
  std::size_t slash = programPath.rfind('/');
  return slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
}

// The caller's screen length: at least 23, at most the local screen minus the
// two status rows, and never above 60.
void ClampScreenLines(console::DoorConsole& door) {
  int lines = records::callerInfo.screenLines;
  if (lines < 23)
    lines = 23;
  else if (lines > ScreenRows(door) - 2)
    lines = ScreenRows(door) - 2;
  if (lines > 60) lines = 60;
  records::callerInfo.screenLines = static_cast<uint16_t>(lines);
}

void DrawBanner(console::DoorConsole& door) {
  SetForeground(door, 7);
  SetBackground(door, 0);
  ClearScreen(door);
  SetForeground(door, 11);
  SetBackground(door, 1);
  ClearToLineEnd(door);
  PutText(door, std::string(kLogoRows[0]) + records::sessionInfo.bannerLine.str());
  SetBackground(door, 0);
  MoveCursor(door, 1, 2);
  SetForeground(door, 14);
  PutLine(door, kLogoRows[1]);
  PutLine(door, std::string(kLogoRows[2]) + records::sessionInfo.versionText.str());
  SetForeground(door, 1);
  PutLine(door, std::string(80, '\xCD'));
  LogEvent(door, 3, records::sessionInfo.programTitle);
}

// The chime's pauses sleep in the door's one wait and look at the line at
// every wake, so a caller who hangs up during the start-up signal is noticed
// at once; keys wait for the chat.
void Pause(console::DoorConsole& door, unsigned milliseconds) {
  platform::Clock& clock = *door.host.clock;
  const uint64_t until = clock.Milliseconds() + milliseconds;
  for (uint64_t now = clock.Milliseconds(); now < until; now = clock.Milliseconds()) {
    WatchLine(door);
    door.host.idle->Wait(static_cast<int>(until - now));
  }
}

void Tone(console::DoorConsole& door, unsigned onMilliseconds, unsigned offMilliseconds) {
  platform::Speaker* speaker = door.host.speaker;
  if (speaker) speaker->Tone(kChimeHertz);
  Pause(door, onMilliseconds);
  if (speaker) speaker->Off();
  Pause(door, offMilliseconds);
}

// Three short, three long, three short.
void PlaySosChime(console::DoorConsole& door) {
  for (int i = 0; i < 3; ++i) Tone(door, 100, 60);
  for (int i = 0; i < 3; ++i) Tone(door, 200, 100);
  for (int i = 0; i < 3; ++i) Tone(door, 100, 60);
}

// Three bells for the caller and the chime for the sysop, twice.
void StartUpSignal(console::DoorConsole& door) {
  for (int round = 0; round < 2; ++round) {
    if (round > 0) WaitSeconds(door, 1);
    SendToCallerOnly(door, "\a\a\a");
    PlaySosChime(door);
  }
}

// --link names a line, but nothing says who the caller on it is.
[[noreturn]] void EndWithoutDropFile(console::DoorConsole& door) {
  const platform::Files& files = *door.host.files;
  std::string others;
  for (const std::string& name : files.SearchDirectory("", "DORINFO*.DEF")) others += " " + name;
  ReportSetupError(door, "No drop file",
                   "--link names the caller's line, but there is no " + std::string(records::sessionInfo.dropFilePath.view()) +
                       ", DOOR.SYS or DOOR32.SYS in " + platform::CurrentDirectory().value_or(".") +
                       (others.empty() ? std::string() : " (there is" + others + ": name it with /D)") +
                       "; the BBS starts the door in the node directory it wrote the drop file to");
  EndProgram(door.host, 0);
}

// A line that never opened had no caller to lose; one that opened and
// dropped at once did.
[[noreturn]] void EndWithoutLine(console::DoorConsole& door) {
  const std::string why = door.host.link->OpenError();
  if (why.empty()) CarrierLost(door);
  ReportSetupError(door, "Unable to open the caller's line", why);
  EndProgram(door.host, 0);
}

}  // namespace

void RunSession(platform::Host& host, const std::string& programPath, const platform::HostOptions& options) {
  console::DoorConsole door(host);
  SessionWiring wiring;
  StartConsole(door);
  InstallHotKeys(door);

  records::ResetRecords();
  records::greetingLine = kDefaultGreeting;
  records::sessionInfo.programPath = programPath;

  BuildIdentityTextsIntoSessionInfo();
  records::sessionInfo.homeDir = HomeDirectory(programPath);
  ReadSwitchesIntoSessionInfo(door, options);
  SetActivityLogKnown(door, false);
  ReadConfigurationIntoChatConfig(door);
  SetActivityLogKnown(door, true);
  ReportStartProblems(door);
  ChooseGreetingLineIntoRecords(door);
  ReadDropFileIntoRecords(*door.host.files);
  platform::HeldMarker node;
  ClaimNode(door, node);
  if (records::sessionInfo.linkNamed && !DropFileThere(*door.host.files)) EndWithoutDropFile(door);
  ReadExitInfoIntoSessionInfo(*door.host.files);
  OpenConsoleForNode(door);
  records::sessionInfo.remote = records::sessionInfo.baudRate > 0;
  TakeScreenSize(door);
  ClampScreenLines(door);
  if (records::sessionInfo.remote && !OpenLink(door)) EndWithoutLine(door);

  // The banner clears the screen: an early error stays long enough to be read.
  if (EarlyErrorReported(door)) WaitSeconds(door, kEarlyErrorSeconds);
  DrawBanner(door);
  StartUpSignal(door);
  PutLine(door, "");

  ReadCallerSettingsIntoCallerInfo(*door.host.files);
  (void)ChooseLanguageIntoLanguageTable(door);  // without a language file the built-in texts stay

  if (records::sessionInfo.pageMode)
    pageSysop(door, wiring.Page());
  else
    RunChat(door, !LeftShiftDown(door), ChatWiring());

  EnterPhase(door, console::DoorPhase::kEnding);
  LogEvent(door, 3, "Returning to previous task");
  if (!WriteExitInfo(*door.host.files)) ReportError(door, "Unable to write EXITINFO.BBS");
  EndProgram(door.host, 0);
}

}  // namespace session
