/*
 * Takes a caller's page from the questions to the ringing. An empty reason ends it; otherwise the
 * page is logged, and either the message offer follows or RingSysop runs until the page is over.
 * Name and reason go into callerInfo, where the message offer picks them up. Time, sound and
 * marker of the page live in one PageState local to pageSysop.
 */
#include "paging/page.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/edit_line.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"
#include "console/text/status_line.h"
#include "core/formatters.h"
#include "paging/availability.h"
#include "paging/marker.h"
#include "paging/offer_message.h"
#include "paging/page_state.h"
#include "paging/ring.h"
#include "records/caller_info.h"
#include "records/chat_config.h"

namespace paging {

namespace {
constexpr uint16_t kTextPageStart = 33;
constexpr uint16_t kTextFullName = 27;
constexpr uint16_t kTextPageReason = 28;
constexpr uint16_t kTextPaging = 29;
constexpr uint16_t kTextReasonTooShort = 30;
constexpr uint8_t kNameLength = 35;
constexpr uint8_t kReasonLength = 60;

// A question on both screens with its answer typed in a yellow-on-blue field.
void Ask(console::DoorConsole& door, uint16_t question, core::Text<255>& answer, uint8_t maxLength) {
  showText(door, question, false);
  SetForeground(door, 14);
  SetBackground(door, 1);
  EditLine(door, answer, maxLength);
  SetForeground(door, 3);
  SetBackground(door, 0);
  PutLine(door, "");
}

bool IsGuest() {
  std::string name(records::callerInfo.userName.view());
  core::TrimText(name);
  return core::UpperText(name) == "GUEST";
}

// The typed name replaces GUEST in callerInfo, so a message left later goes out under it.
void AskGuestName(console::DoorConsole& door) {
  core::Text<255> name;
  while (name.empty()) Ask(door, kTextFullName, name, kNameLength);
  records::callerInfo.userName = name;
  LogEvent(door, 6, "Guest : " + records::callerInfo.userName.str());
}

// Asked again, from what was typed, while it is shorter than the minimum; an
// empty reason ends the question too.
void AskPageReason(console::DoorConsole& door) {
  for (;;) {
    core::Text<255> reason = records::callerInfo.pageReason;
    Ask(door, kTextPageReason, reason, kReasonLength);
    // The length is taken after trimming, so blanks cannot fill a reason up to the minimum: with
    // 5, "hi" padded to six characters is asked again.
    std::string trimmed = reason.str();
    core::TrimText(trimmed);
    records::callerInfo.pageReason = trimmed;
    if (trimmed.empty() || trimmed.size() >= records::chatConfig.minReasonLength) return;
    showText(door, kTextReasonTooShort, false);
  }
}
}  // namespace

void pageSysop(console::DoorConsole& door, const PageActions& actions) {
  EnterPhase(door, console::DoorPhase::kPageReason);
  SetBackground(door, 0);
  showText(door, kTextPageStart, false);
  if (IsGuest()) AskGuestName(door);
  AskPageReason(door);
  if (records::callerInfo.pageReason.empty()) return;

  records::callerInfo.wantsChat = true;
  DrawStatusLine(door);
  LogEvent(door, 6, "Sysop paged : " + records::callerInfo.pageReason.str());
  // Tested before alwaysPage, which overrides only the answer of sysopAvailable, not this flag.
  if (records::callerInfo.notAvailable) return offerMessage(door, actions);
  const bool available = sysopAvailable(door);
  if (!available && !records::callerInfo.alwaysPage) return offerMessage(door, actions);

  PageState page;
  // An always-page caller outside the sysop's hours rings silently.
  page.soundOn = available || records::callerInfo.alwaysSound;
  // Without the marker file the claim is failed, which counts as no other node paging: the page
  // may sound, and ReleaseMarker finds nothing to delete.
  const MarkerClaim claim =
      records::chatConfig.useMarkerFile ? ClaimMarker(page.marker, *door.host.files, *door.host.end) : MarkerClaim::failed;
  if (claim == MarkerClaim::takenOver) LogEvent(door, 2, "Stale KALVOR.USE taken over: the door that made it is gone");
  const bool otherNodePaging = claim == MarkerClaim::otherNodePaging;
  showText(door, kTextPaging, false);
  if (actions.ringing) actions.ringing(door);
  // The clean-up registered by ClaimMarker refers to page.marker, a local here, so the marker must
  // be released before RingSysop returns.
  RingSysop(door, page, otherNodePaging, actions);
}

}  // namespace paging
