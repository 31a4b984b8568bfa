/*
 * Tells the caller that the sysop is not there and, when a message area is configured, waits for
 * the yes or no key of the language table. A yes hands over to the leaveMessage action with the
 * page reason as subject, so the caller's name and reason must be set before.
 */
#include "paging/offer_message.h"

#include <string>

#include "console/keys/key_waits.h"
#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "console/text/pager.h"
#include "console/text/show_text.h"
#include "paging/page_actions.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/language_table.h"
#include "records/session_info.h"

namespace paging {

namespace {
constexpr uint16_t kTextNotAvailable = 24;
constexpr uint16_t kTextLeaveMessage = 25;
constexpr uint16_t kTextPressEnter = 26;
}  // namespace

// Without a message area there is nothing to offer; the caller is only told.
void offerMessage(console::DoorConsole& door, const PageActions& actions) {
  EnterPhase(door, console::DoorPhase::kMessageOffer);
  showText(door, kTextNotAvailable, false);
  if (records::chatConfig.messageArea.empty()) {
    showText(door, kTextPressEnter, false);
    return;
  }
  showText(door, kTextLeaveMessage, false);
  const char yes = records::languageTable.answerKeys[0];
  const char no = records::languageTable.answerKeys[1];
  const uint8_t key = WaitForKeyIn(door, std::string{yes, no});
  PutLine(door, "");
  // The key is unsigned while char may be signed: without the cast an answer key above 127 would
  // never match. With no action set, a yes does nothing.
  if (key == static_cast<uint8_t>(yes) && actions.leaveMessage)
    actions.leaveMessage(door, records::callerInfo.userName, records::sessionInfo.sysopName, records::callerInfo.pageReason,
                   records::chatConfig.messageArea);
}

}  // namespace paging
