#include "external/hangup.h"

#include <optional>

#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/remote_link.h"
#include "console/text/bottom_prompt.h"
#include "console/text/edit_line.h"
#include "core/formatters.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace external {

namespace {
// A level as the sysop typed it: decimal digits (blanks before them allowed)
// that fit in 16 bits.
std::optional<uint16_t> SecurityLevel(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  uint32_t level = 0;
  for (char c : text.substr(at)) {
    if (c < '0' || c > '9') return std::nullopt;
    level = level * 10 + static_cast<uint32_t>(c - '0');
    if (level > 0xFFFF) return std::nullopt;
  }
  return static_cast<uint16_t>(level);
}
}  // namespace

void HangUp(console::DoorConsole& door) {
  // A program on the caller's line goes first: nothing of it reaches the
  // line after the hang-up, and nothing it does waits for the caller.
  door.host.processes->HangUpAll();
  if (records::sessionInfo.remote) DropDtr(door);
  LogEvent(door, 6, "SysOp hung-up user");
  EnterPhase(door, console::DoorPhase::kEnding);
  // The carrier watch ends the door as soon as the line really drops.
  if (records::sessionInfo.remote && CarrierPresent(door)) return;
  EndProgram(door.host, 0);
}

void ChangeSecurity(console::DoorConsole& door) {
  if (!records::sessionInfo.exitInfoLoaded) return;
  core::Text<255> level(core::NumberText(records::callerInfo.security));
  const console::BottomPrompt before = OpenBottomPrompt(door, "Security: ");
  EditLocalLine(door, level, 5);
  if (std::optional<uint16_t> typed = SecurityLevel(level)) {
    records::callerInfo.security = *typed;
    records::callerInfo.securityKnown = true;
  }
  CloseBottomPrompt(door, before, console::BottomRowAfter::kCleared);
}

}  // namespace external
