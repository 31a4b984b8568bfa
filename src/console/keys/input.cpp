#include "console/keys/input.h"

#include "console/output/door_console.h"
#include "console/output/remote_link.h"

#include "platform/host.h"
#include "core/key_codes.h"
#include "records/session_info.h"

namespace console {

namespace {
// Keys taken from the console in one service at most: a flooding client
// cannot hold the door there.
constexpr int kMaxKeysPerService = 256;

uint8_t ClockMinute(DoorConsole& door) { return door.host.clock->Now().minute; }

}  // namespace

void StartInput(DoorConsole& door) {
  door.input.lastMinuteSeen = ClockMinute(door);
  if (door.host.link) door.host.link->SetOutputWaitService([&door] { ServeConsoleWhileBusy(door); });
}

bool LocalKeyAvailable(DoorConsole& door) { return !door.input.keysAhead.empty() || door.host.console->KeyAvailable(); }

uint8_t ReadLocalKey(DoorConsole& door) {
  if (door.input.keysAhead.empty()) return door.host.console->ReadKey();
  uint8_t key = door.input.keysAhead.front();
  door.input.keysAhead.pop_front();
  return key;
}

void ServeConsoleWhileBusy(DoorConsole& door) {
  platform::Host& host = door.host;
  if (!host.console) return;
  if (host.screen) host.console->Show(*host.screen);
  std::deque<uint8_t>& ahead = door.input.keysAhead;
  for (int taken = 0; taken < kMaxKeysPerService && host.console->KeyAvailable(); ++taken) {
    uint8_t key = host.console->ReadKey();
    if (key != 0) {
      if (ahead.size() < kMaxKeysAhead) ahead.push_back(key);
      continue;
    }
    uint8_t scanCode = host.console->ReadKey();
    // The window chat reads its hot-keys itself, but Alt-H hangs up there
    // too: it is served whatever reads the keys.
    if (scanCode == core::kAltHScanCode) {
      if (door.hotKeys) door.hotKeys(door, scanCode);
      continue;
    }
    if (ahead.size() + 2 > kMaxKeysAhead) continue;
    ahead.push_back(0);
    ahead.push_back(scanCode);
  }
}

// The rest of a read from the caller's line is taken in one pass: the
// screens, the keyboard and the clock are looked at again once it is used
// up, so a caller who sends without pause costs a pass per read, not a look
// around per byte.
bool KeyWaiting(DoorConsole& door) {
  if (!door.input.localKeyPending && CallerInputBuffered(door)) return true;
  FlushOutput(door.host);
  door.input.localKeyPending = LocalKeyAvailable(door);
  const bool waiting = door.input.localKeyPending || ByteWaiting(door);

  const uint8_t minute = ClockMinute(door);
  if (minute != door.input.lastMinuteSeen) {
    door.input.lastMinuteSeen = minute;
    door.status.statusRefreshDue = true;
  }
  if (door.status.statusRefreshDue && door.hooks.statusRedraw) door.hooks.statusRedraw(door);
  return waiting;
}

bool KeyLookDue(DoorConsole& door) {
  const uint64_t now = door.host.clock->Milliseconds();
  if (now - door.input.lastLookMs < kArrivalLookMs) return false;
  door.input.lastLookMs = now;
  return true;
}

uint8_t GetKey(DoorConsole& door) {
  // The local key wins only when the last poll saw one; a byte from the
  // caller that came meanwhile waits for the next poll.
  if (records::sessionInfo.remote && !door.input.localKeyPending && ByteWaiting(door)) {
    door.input.localKey = false;
    const uint8_t b = ReceiveByte(door);
    return b == core::kDelete ? core::kBackspace : b;
  }
  door.input.localKeyPending = false;
  uint8_t key = ReadLocalKey(door);
  if (key == 0 && door.input.hotKeysEnabled) {
    const uint8_t scanCode = ReadExtendedCode(door);
    if (door.hotKeys) door.hotKeys(door, scanCode);
    key = 255;
  }
  door.input.localKey = true;
  return key;
}

bool LastKeyLocal(const DoorConsole& door) { return door.input.localKey; }

void SetHotKeyService(DoorConsole& door, HotKeyService service) { door.hotKeys = service; }

void SetHotKeysServed(DoorConsole& door, bool served) { door.input.hotKeysEnabled = served; }

uint8_t ReadExtendedCode(DoorConsole& door) { return ReadLocalKey(door); }

bool LeftShiftDown(DoorConsole& door) { return door.host.console->Shift().leftShift; }
bool RightShiftDown(DoorConsole& door) { return door.host.console->Shift().rightShift; }
bool ScrollLockOn(DoorConsole& door) { return door.host.console->Shift().scrollLock; }

}  // namespace console
