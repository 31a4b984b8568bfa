/*
 * Dispatches the sysop's keys by scan code from one constant table, both for the key reader and
 * for the window chat. InstallHotKeys gives the key reader ServeReaderKey, and ChatWiring gives a
 * chat ServeChatKey; both end in ServeSysopKey, where a null or non-null chat decides which rows
 * apply. A matching row runs its action and, inside a chat, may have the window redrawn
 * afterwards.
 */
#include "session/hot_keys.h"

#include "chat/chat.h"
#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/text/status_line.h"
#include "external/hangup.h"
#include "external/view_file.h"
#include "external/dos_shell.h"
#include "external/file_transfers.h"
#include "core/key_codes.h"

namespace session {

namespace {

// Where a key works: in the key reader, in the window chat, or in both.
enum Where : uint8_t { kKeyReader = 1, kWindowChat = 2, kBoth = 3 };
// What the window chat redraws after the action, and where its cursor goes.
enum class Redraw : uint8_t { kNothing, kSysopCursor, kCallerCursor };

// The left Shift key is sampled when the key is served, as RunSession does for its own chat:
// RunChat gets true while it is up.
void StartChat(console::DoorConsole& door, chat::ChatSession*, uint8_t) { RunChat(door, !LeftShiftDown(door), ChatWiring()); }
void HangUpKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::HangUp(door); }
void DosShellKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::DosShell(door); }
void SendFilesKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::SendFiles(door); }
void ReceiveFilesKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::ReceiveFiles(door, false); }
void ViewFileKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::ViewFile(door); }
void ChangeSecurityKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { external::ChangeSecurity(door); }
void RemoveStatusAreaKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { RemoveStatusArea(door); }
void AutoZmodemKey(console::DoorConsole& door, chat::ChatSession*, uint8_t) { ToggleAutoZmodemReceive(door); }
// The chat is dereferenced unchecked here and in ScreenSetKey: their rows must stay kWindowChat,
// which ServeSysopKey matches only when chat is not null.
void ToggleLayoutKey(console::DoorConsole& door, chat::ChatSession* chat, uint8_t) { ToggleLayout(door, *chat); }
void ScreenSetKey(console::DoorConsole& door, chat::ChatSession* chat, uint8_t) { SelectScreenSet(door, *chat); }

constexpr uint8_t kF1 = 0x3B;

void StatusPageKey(console::DoorConsole& door, chat::ChatSession*, uint8_t scanCode) {
  // F1 (3Bh) gives page 1 and F9 (43h) gives 43h - 3Bh + 1 = 9.
  ShowStatusPage(door, static_cast<uint8_t>(scanCode - kF1 + 1));
}

struct HotKey {
  uint8_t first, last;  // a range of scan codes
  Where where;
  // One signature for every action lets the table hold plain function pointers; an action ignores
  // the arguments it does not need.
  void (*action)(console::DoorConsole& door, chat::ChatSession* chat, uint8_t scanCode);
  Redraw after = Redraw::kNothing;
};
constexpr HotKey kHotKeys[] = {
    {0x2E, 0x2E, kKeyReader, StartChat},                             // Alt-C
    {core::kAltHScanCode, core::kAltHScanCode, kBoth, HangUpKey},    // Alt-H
    {0x24, 0x24, kBoth, DosShellKey, Redraw::kSysopCursor},          // Alt-J
    {0x14, 0x14, kBoth, SendFilesKey, Redraw::kCallerCursor},        // Alt-T
    {0x22, 0x22, kBoth, ReceiveFilesKey, Redraw::kCallerCursor},     // Alt-G
    {0x2F, 0x2F, kBoth, ViewFileKey, Redraw::kCallerCursor},         // Alt-V
    {0x1F, 0x1F, kBoth, ChangeSecurityKey},                          // Alt-S
    {kF1, 0x43, kBoth, StatusPageKey},                               // F1 .. F9
    {0x44, 0x44, kBoth, RemoveStatusAreaKey},                        // F10
    {0x68, 0x68, kBoth, AutoZmodemKey},                              // Alt-F1
    {0x71, 0x71, kWindowChat, ToggleLayoutKey},                      // Alt-F10
    {0x54, 0x5D, kWindowChat, ScreenSetKey},                         // Shift-F1 .. Shift-F10
};

}  // namespace

void ServeSysopKey(console::DoorConsole& door, uint8_t scanCode, chat::ChatSession* chat) {
  const Where here = chat ? kWindowChat : kKeyReader;
  for (const HotKey& key : kHotKeys) {
    // Both ends of the range count. The place is a bit test: in a chat, kBoth & kWindowChat is 2
    // and matches, while kKeyReader & kWindowChat is 0, so Alt-C starts no second chat from within
    // one.
    if (scanCode < key.first || scanCode > key.last || !(key.where & here)) continue;
    key.action(door, chat, scanCode);
    if (chat && key.after != Redraw::kNothing) RedrawChat(door, *chat, key.after == Redraw::kSysopCursor);
    // The first matching row ends the search, so a row that overlaps an earlier one for the same
    // place is not reached. A key without a row does nothing.
    return;
  }
}

namespace {
void ServeChatKey(console::DoorConsole& door, chat::ChatSession& chat, uint8_t scanCode) { ServeSysopKey(door, scanCode, &chat); }
void ServeReaderKey(console::DoorConsole& door, uint8_t scanCode) { ServeSysopKey(door, scanCode, nullptr); }
}  // namespace

const chat::ChatActions& ChatWiring() {
  // Static, so the returned reference stays valid after the call.
  static constexpr chat::ChatActions actions{ServeChatKey, external::ReceiveFiles};
  return actions;
}

void InstallHotKeys(console::DoorConsole& door) { SetHotKeyService(door, ServeReaderKey); }

}  // namespace session
