#include <array>

#include "chat/chat.h"
#include "console/input.h"
#include "console/status_line.h"
#include "external/display_file.h"
#include "external/sysop_actions.h"

namespace {
void StartChat() { RunChat(!LeftShiftDown()); }
void ReceiveFilesAsked() { ReceiveFiles(false); }

template <uint8_t page>
void ShowStatusPage() {
  status.statusPage = page;
  DrawStatusLine();
}

struct HotKey {
  uint8_t scanCode;
  void (*action)();
};
constexpr HotKey kHotKeys[] = {
    {0x2E, StartChat},          // Alt-C
    {0x23, HangUp},             // Alt-H
    {0x24, DosShell},           // Alt-J
    {0x14, SendFiles},          // Alt-T
    {0x22, ReceiveFilesAsked},  // Alt-G
    {0x2F, ViewFile},           // Alt-V
    {0x1F, ChangeSecurity},     // Alt-S
    {0x3B, ShowStatusPage<1>},  // F1 to F9
    {0x3C, ShowStatusPage<2>},
    {0x3D, ShowStatusPage<3>},
    {0x3E, ShowStatusPage<4>},
    {0x3F, ShowStatusPage<5>},
    {0x40, ShowStatusPage<6>},
    {0x41, ShowStatusPage<7>},
    {0x42, ShowStatusPage<8>},
    {0x43, ShowStatusPage<9>},
    {0x44, RemoveStatusArea},         // F10
    {0x68, ToggleAutoZmodemReceive},  // Alt-F1
};
}  // namespace

void ServeHotKey(uint8_t scanCode) {
  for (const HotKey& key : kHotKeys)
    if (key.scanCode == scanCode) return key.action();
}
