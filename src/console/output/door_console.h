#pragma once
// The door console's state: both screens, the key reader, the status area,
// the renderer, the log files and what the door is doing, over the host's
// services. The floors of the console work on it: output/ (the line and
// both screens), keys/ (keys and waits), log/ and text/ (prompts, texts,
// display files, the status area); each calls only the floors below it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "console/output/local_render.h"
#include "core/text.h"
#include "platform/host.h"

namespace console {

struct DoorConsole;

struct ConsoleState {
  bool remoteOnly = false;   // output goes to the caller alone (a RemoteOnly scope)
  uint8_t currentForeground = 7;
  uint8_t currentBackground = 0;
  uint8_t screenColumns = 80;
  uint8_t screenRows = 25;
  bool chatScreenActive = false;
  bool paging = false;
  uint8_t lineCount = 0;
  uint8_t pageLength = 0;
  uint8_t pagerColour = 0;
  bool pagerStopped = false;
  core::Text<80> morePromptText;
  char moreYesKey = 0;
  char moreNoKey = 0;
};

struct InputState {
  bool localKeyPending = false;
  bool localKey = false;
  bool hotKeysEnabled = true;
  uint8_t lastMinuteSeen = 0;
  std::deque<uint8_t> keysAhead;  // read while the caller's output waited
  uint64_t lastLookMs = 0;   // KeyLookDue's last look, on the clock's steady count
};

// The status page that stands for the status area removed (F10).
constexpr uint8_t kNoStatusArea = 10;

struct StatusState {
  uint8_t statusPage = 1;
  bool statusRefreshDue = true;
  bool autoZmodemReceive = false;
};

// A log's file: the name used, prepared once from the configured one (the
// node applied), which the configuration keeps as it was read.
template <std::size_t N>
struct LogFile {
  std::string configured;   // the configured name it was prepared from
  core::Text<N> path;
  bool lossReported = false;  // the sysop was told it cannot be written
};

// The activity log of the run.
struct ActivityLog {
  LogFile<100> file;
  bool known = true;        // false while the configuration has not named it
  bool earlyError = false;  // an error was reported while it was not known
  bool earlyLossReported = false;  // the fall-back log took no line then
};

enum class DoorPhase : uint8_t {
  kStarting,
  kPageReason,  // the caller is asked for the page reason
  kRinging,
  kMessageOffer,  // the page is over: a message to the sysop is offered
  kChat,          // the window chat
  kLineChat,
  kEditor,        // the message editor
  kProgram,       // an external program on the caller's line
  kShell,         // the sysop's shell
  kFileView,      // a file shown to the caller
  kEnding,
};

struct DoorActivity {
  DoorPhase phase = DoorPhase::kStarting;
  int ringSecondsLeft = -1;  // while ringing
};

// The key reader hands the scan code of a sysop's extended key to the
// hot-key service the session installs.
using HotKeyService = void (*)(DoorConsole& door, uint8_t scanCode);
// Called after every change of the door's activity.
using ActivityHook = std::function<void(DoorConsole& door)>;

// Where a lower floor reaches a higher one (console/text/console_start.h
// installs them).
struct ConsoleHooks {
  // The line found without carrier; the program ends after it.
  void (*carrierLost)(DoorConsole& door) = nullptr;
  // Asked by the key reader when the status area is due to be drawn again
  // (a new minute, or asked for).
  void (*statusRedraw)(DoorConsole& door) = nullptr;
};

// One exists for the run; everything above the console is handed it.
struct DoorConsole {
  explicit DoorConsole(platform::Host& host) : host(host) {}
  DoorConsole(const DoorConsole&) = delete;
  DoorConsole& operator=(const DoorConsole&) = delete;

  platform::Host& host;
  ConsoleState console;
  InputState input;
  StatusState status;
  LocalRenderer renderer;   // the local screen's interpreter of what the caller gets
  ActivityLog log;
  LogFile<255> chatLog;   // the chat log
  bool textShownFromFile = false;   // the text shown last came from a display file
  HotKeyService hotKeys = nullptr;
  ConsoleHooks hooks;
  DoorActivity activity;             // what the door is doing
  ActivityHook activityHook;         // told of every change of it
};

}  // namespace console
