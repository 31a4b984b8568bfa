/*
 * Merges the sysop's keyboard and the caller's line into one key stream. A loop polls KeyWaiting,
 * which flushes output, notes in localKeyPending whether a local key is there and redraws a status
 * line that is due; GetKey then goes by what that poll saw. While output waits for the line,
 * ServeConsoleWhileOutputWaits moves local keys into keysAhead, and ReadLocalKey empties that
 * queue before it asks the console again.
 */
#include "console/input.h"

#include "console/door_console.h"
#include "console/hot_keys.h"
#include "console/remote_link.h"
#include "console/status_line.h"
#include "platform/host.h"
#include "platform/link_output.h"
#include "records/session_info.h"

InputState input;

namespace {
constexpr uint8_t kHangUpScanCode = 0x23;  // Alt-H
constexpr std::size_t kMaxKeysAhead = 64;

uint8_t ClockMinute() { return TheHost().clock->Now().minute; }

// Never reached: nothing in the door raises idleWarningPending yet.
void GiveIdleWarning() {
  const uint8_t foreground = console.currentForeground;
  const uint8_t background = console.currentBackground;
  NoticeLine(input.idleWarningCount == 0 ? 2 : 1);
  console.remoteOnly = sessionInfo.remote;
  PutText("\a\a\a\a\a");
  console.remoteOnly = false;
  SetForeground(foreground);
  SetBackground(background);
  ++input.idleWarningCount;
}
}  // namespace

void StartInput() {
  input.lastMinuteSeen = ClockMinute();
  SetOutputWaitService(ServeConsoleWhileOutputWaits);
}

bool LocalKeyAvailable() { return !input.keysAhead.empty() || TheHost().console->KeyAvailable(); }

uint8_t ReadLocalKey() {
  if (input.keysAhead.empty()) return TheHost().console->ReadKey();
  uint8_t key = input.keysAhead.front();
  input.keysAhead.pop_front();
  return key;
}

void ServeConsoleWhileOutputWaits() {
  Host& host = TheHost();
  if (!host.console) return;
  if (host.screen) host.console->Show(*host.screen);
  // An extended key takes two places, so reading stops unless two are free: at 62 keys a pair
  // still fits, at 63 it would not. Keys left unread stay with the console.
  while (input.keysAhead.size() + 2 <= kMaxKeysAhead && host.console->KeyAvailable()) {
    uint8_t key = host.console->ReadKey();
    if (key != 0) {
      input.keysAhead.push_back(key);
      continue;
    }
    uint8_t scanCode = host.console->ReadKey();
    // The window chat reads its hot-keys itself, but Alt-H hangs up there
    // too: it is served whatever reads the keys.
    if (scanCode == kHangUpScanCode) {
      ServeHotKey(scanCode);
      continue;
    }
    input.keysAhead.push_back(0);
    input.keysAhead.push_back(scanCode);
  }
}

bool KeyWaiting() {
  FlushOutput();
  input.localKeyPending = LocalKeyAvailable();
  const bool waiting = input.localKeyPending || ByteWaiting();

  const uint8_t minute = ClockMinute();
  // The status line falls due when the clock's minute changes, at the first poll that sees it.
  if (minute != input.lastMinuteSeen) {
    input.lastMinuteSeen = minute;
    status.statusRefreshDue = true;
  }
  if (waiting) {
    input.idleWarningPending = false;
    input.idleWarningCount = 0;
  }
  if (status.statusRefreshDue) {
    DrawStatusLine();
    status.statusRefreshDue = false;
  }
  if (input.idleWarningPending) GiveIdleWarning();
  return waiting;
}

bool KeyArrived() {
  const uint64_t now = TheHost().clock->Milliseconds();
  if (now - input.lastLookMs < kArrivalLookMs) return false;
  // Only a real look moves the time on; otherwise frequent calls would push the next look off for
  // ever.
  input.lastLookMs = now;
  return KeyWaiting();
}

uint8_t GetKey() {
  // The local key wins only when the last poll saw one; a byte from the
  // caller that came meanwhile waits for the next poll.
  if (sessionInfo.remote && !input.localKeyPending && ByteWaiting()) {
    input.localKey = false;
    return ReceiveByte();
  }
  input.localKeyPending = false;
  uint8_t key = ReadLocalKey();
  // With hot-keys off the 0 goes back to the reader, who has to fetch the scan code with
  // ReadExtendedCode next. With them on, 255 tells that the key was used up.
  if (key == 0 && input.hotKeysEnabled) {
    ServeHotKey(ReadExtendedCode());
    key = 255;
  }
  input.localKey = true;
  return key;
}

uint8_t ReadExtendedCode() { return ReadLocalKey(); }

bool LeftShiftDown() { return TheHost().console->Shift().leftShift; }
bool RightShiftDown() { return TheHost().console->Shift().rightShift; }
bool ScrollLockOn() { return TheHost().console->Shift().scrollLock; }
