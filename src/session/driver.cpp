#include "session/driver.h"

#include <string>

#include "chat/chat.h"
#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/input.h"
#include "console/remote_link.h"
#include "console/show_text.h"
#include "machine/multitasker.h"
#include "machine/random.h"
#include "paging/page.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/configuration.h"
#include "session/drop_files.h"
#include "session/identity.h"
#include "session/language.h"
#include "session/switches.h"
#include "session/wiring.h"

namespace {

constexpr unsigned kChimeHertz = 1000;
constexpr uint8_t kEarlyErrorSeconds = 3;

// The program directory keeps its trailing separator.
std::string HomeDirectory(const std::string& programPath) {
  std::size_t slash = programPath.rfind('/');
  return slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
}

// The caller's screen length: at least 23, at most the local screen minus the
// two status rows, and never above 60.
void ClampScreenLines() {
  int lines = callerInfo.screenLines;
  if (lines < 23)
    lines = 23;
  else if (lines > console.screenRows - 2)
    lines = console.screenRows - 2;
  if (lines > 60) lines = 60;
  callerInfo.screenLines = static_cast<uint16_t>(lines);
}

void DrawBanner() {
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SetForeground(11);
  SetBackground(1);
  ClearToLineEnd();
  PutText(std::string(kLogoRows[0]) + sessionInfo.bannerLine.str());
  SetBackground(0);
  MoveCursor(1, 2);
  SetForeground(14);
  PutLine(kLogoRows[1]);
  PutLine(std::string(kLogoRows[2]) + sessionInfo.versionText.str());
  SetForeground(1);
  PutLine(std::string(80, '\xCD'));
  LogEvent(3, sessionInfo.programTitle);
}

// The chime's pauses send what is buffered and look at the line first, so a
// caller who hangs up during the start-up signal is noticed at once.
void Pause(unsigned milliseconds) {
  WatchLine();
  TheHost().clock->SleepMilliseconds(milliseconds);
}

void Tone(unsigned onMilliseconds, unsigned offMilliseconds) {
  Speaker* speaker = TheHost().speaker;
  if (speaker) speaker->Tone(kChimeHertz);
  Pause(onMilliseconds);
  if (speaker) speaker->Off();
  Pause(offMilliseconds);
}

// Three short, three long, three short.
void PlaySosChime() {
  for (int i = 0; i < 3; ++i) Tone(100, 60);
  for (int i = 0; i < 3; ++i) Tone(200, 100);
  for (int i = 0; i < 3; ++i) Tone(100, 60);
}

// Three bells for the caller and the chime for the sysop, twice.
void StartUpSignal() {
  for (int round = 0; round < 2; ++round) {
    if (round > 0) WaitSeconds(1);
    console.remoteOnly = true;
    PutText("\a\a\a");
    console.remoteOnly = false;
    PlaySosChime();
  }
}

}  // namespace

int RunSession(const std::string& programPath, const std::vector<std::string>& arguments) {
  DetectMultitasker();
  StartDoorConsole();
  StartInput();
  InstallHotKeys();
  textShownFromFile = false;

  SeedRandomFromClock();
  sessionInfo = SessionInfo{};
  sessionInfo.programPath = programPath;
  sessionInfo.arguments = arguments;
  chatConfig = ChatConfig{};

  BuildIdentityTexts();
  sessionInfo.homeDir = HomeDirectory(programPath);
  ReadSwitches();
  SetActivityLogKnown(false);
  ReadConfiguration();
  SetActivityLogKnown(true);
  ChooseGreetingLine();
  ReadDropFile();
  ReadExitInfo();
  sessionInfo.remote = sessionInfo.baudRate > 0;
  TakeScreenSize();
  ClampScreenLines();
  if (sessionInfo.remote) (void)OpenLink();

  // The banner clears the screen: an early error stays long enough to be read.
  if (EarlyErrorReported()) WaitSeconds(kEarlyErrorSeconds);
  DrawBanner();
  StartUpSignal();
  PutLine("");

  ReadCallerSettings();
  ChooseLanguage();

  if (sessionInfo.pageMode)
    pageSysop(PageWiring());
  else
    RunChat(!LeftShiftDown(), ChatWiring());

  LogEvent(3, "Returning to previous task");
  WriteExitInfo();
  EndProgram(0);
}
