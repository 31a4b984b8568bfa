// The sysop's keys in the window chat, which serves them itself while the key
// reader's hot-keys are off.
#include "chat/chat_presentations.h"
#include "console/status_line.h"
#include "external/display_file.h"
#include "external/sysop_actions.h"

namespace {

// Names for the flag passed to RedrawChat, so that each handler shows which window it asks for.
constexpr bool kCursorInSysopWindow = true;
constexpr bool kCursorInCallerWindow = false;

void HangUpKey(ChatSession&, uint8_t) { HangUp(); }
void ChangeSecurityKey(ChatSession&, uint8_t) { ChangeSecurity(); }
void RemoveStatusAreaKey(ChatSession&, uint8_t) { RemoveStatusArea(); }
void AutoZmodemKey(ChatSession&, uint8_t) { ToggleAutoZmodemReceive(); }
void ToggleLayoutKey(ChatSession& chat, uint8_t) { ToggleLayout(chat); }
void ScreenSetKey(ChatSession& chat, uint8_t) { SelectScreenSet(chat); }

// The redraw has to follow the shell's return, so that the chat is drawn over whatever was left on
// the screen. The file handlers below keep the same order.
void DosShellKey(ChatSession& chat, uint8_t) {
  DosShell();
  RedrawChat(chat, kCursorInSysopWindow);
}

void SendFilesKey(ChatSession& chat, uint8_t) {
  SendFiles();
  RedrawChat(chat, kCursorInCallerWindow);
}

void ReceiveFilesKey(ChatSession& chat, uint8_t) {
  // False marks a receive the sysop asked for, as opposed to one started by the caller's upload.
  ReceiveFiles(false);
  RedrawChat(chat, kCursorInCallerWindow);
}

void ViewFileKey(ChatSession& chat, uint8_t) {
  ViewFile();
  RedrawChat(chat, kCursorInCallerWindow);
}

constexpr uint8_t kF1 = 59;

void StatusPageKey(ChatSession&, uint8_t scanCode) {
  // Pages count from 1: F1 (59) gives 1 and F9 (67) gives 9. The table must send only 59..67 here.
  status.statusPage = static_cast<uint8_t>(scanCode - kF1 + 1);
  DrawStatusLine();
}

struct ChatKey {
  // Both ends are included; a single key has the same value twice.
  uint8_t first, last;  // a range of scan codes
  void (*action)(ChatSession&, uint8_t scanCode);
};
// The ranges do not overlap, so their order does not matter. A new entry that overlaps an earlier
// one would lose the shared codes to it.
constexpr ChatKey kChatKeys[] = {
    {35, 35, HangUpKey},              // Alt-H
    {36, 36, DosShellKey},            // Alt-J
    {kF1, 67, StatusPageKey},         // F1 .. F9
    {68, 68, RemoveStatusAreaKey},    // F10
    {20, 20, SendFilesKey},           // Alt-T
    {34, 34, ReceiveFilesKey},        // Alt-G
    {104, 104, AutoZmodemKey},        // Alt-F1
    {113, 113, ToggleLayoutKey},      // Alt-F10
    {47, 47, ViewFileKey},            // Alt-V
    {31, 31, ChangeSecurityKey},      // Alt-S
    {84, 93, ScreenSetKey},           // Shift-F1 .. Shift-F10
};

}  // namespace

// Runs at most one action, that of the first matching range; a scan code outside the table does
// nothing.
void ServeChatKey(ChatSession& chat, uint8_t scanCode) {
  for (const ChatKey& key : kChatKeys)
    if (scanCode >= key.first && scanCode <= key.last) return key.action(chat, scanCode);
}
