#include "paging/page.h"

#include <string>

#include "console/activity_log.h"
#include "console/door_console.h"
#include "console/formatters.h"
#include "console/input.h"
#include "console/show_text.h"
#include "console/status_line.h"
#include "paging/availability.h"
#include "paging/marker.h"
#include "paging/offer_message.h"
#include "paging/page_state.h"
#include "paging/ring.h"
#include "records/caller_info.h"
#include "records/chat_config.h"

namespace {
constexpr uint16_t kTextPageStart = 33;
constexpr uint16_t kTextFullName = 27;
constexpr uint16_t kTextPageReason = 28;
constexpr uint16_t kTextPaging = 29;
constexpr uint16_t kTextReasonTooShort = 30;
constexpr uint8_t kNameLength = 35;
constexpr uint8_t kReasonLength = 60;

// A question on both screens with its answer typed in a yellow-on-blue field.
void Ask(uint16_t question, Text<255>& answer, uint8_t maxLength) {
  showText(question, false);
  SetForeground(14);
  SetBackground(1);
  EditLine(answer, maxLength);
  SetForeground(3);
  SetBackground(0);
  PutLine("");
}

bool IsGuest() {
  std::string name(callerInfo.userName.view());
  TrimText(name);
  return UpperText(name) == "GUEST";
}

void AskGuestName() {
  Text<255> name;
  while (name.empty()) Ask(kTextFullName, name, kNameLength);
  callerInfo.userName = name;
  LogEvent(6, "Guest : " + callerInfo.userName.str());
}

// Asked again, from what was typed, while it is shorter than the minimum; an
// empty reason ends the question too.
void AskPageReason() {
  for (;;) {
    Text<255> reason = callerInfo.pageReason;
    Ask(kTextPageReason, reason, kReasonLength);
    std::string trimmed = reason.str();
    TrimText(trimmed);
    callerInfo.pageReason = trimmed;
    if (trimmed.empty() || trimmed.size() >= chatConfig.minReasonLength) return;
    showText(kTextReasonTooShort, false);
  }
}
}  // namespace

void pageSysop(const PageActions& actions) {
  SetBackground(0);
  showText(kTextPageStart, false);
  if (IsGuest()) AskGuestName();
  AskPageReason();
  if (callerInfo.pageReason.empty()) return;

  callerInfo.wantsChat = true;
  DrawStatusLine();
  LogEvent(6, "Sysop paged : " + callerInfo.pageReason.str());
  if (callerInfo.notAvailable) return offerMessage(actions);
  const bool available = sysopAvailable();
  if (!available && !callerInfo.alwaysPage) return offerMessage(actions);

  PageState page;
  // An always-page caller outside the sysop's hours rings silently.
  page.soundOn = available || callerInfo.alwaysSound;
  const bool otherNodePaging =
      chatConfig.useMarkerFile && ClaimMarker() == MarkerClaim::otherNodePaging;
  showText(kTextPaging, false);
  if (actions.ringing) actions.ringing();
  RingSysop(page, otherNodePaging, actions);
}
