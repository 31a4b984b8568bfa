// The chat log: a file header when the file is new, a session header per chat
// and one line per finished line of typing, marked with who typed it. The file
// is opened, written with one write() and closed for every entry, so nodes can
// share it.
#include <algorithm>
#include <string>

#include "chat/chat_log.h"

#include "chat/chat_session.h"
#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace chat {

namespace {

constexpr uint8_t kSessionHeader = 255;
constexpr uint8_t kLineChat = 0;
constexpr uint8_t kSysopWindow = 1;
constexpr uint8_t kCallerWindow = 2;
constexpr uint8_t kRuleLength = 79;

std::string Initials(std::string_view name) {
  std::string initials;
  if (name.empty()) return initials;
  initials += name[0];
  for (std::size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == ' ') initials += name[i + 1];
  return initials;
}

std::string SpeakerMark(uint8_t kind) {
  std::string sysop = Initials(records::sessionInfo.sysopName);
  std::string caller = Initials(records::callerInfo.userName);
  switch (kind) {
    case kLineChat: return "??";
    case kSysopWindow: return sysop == caller ? "SysOp" : sysop;
    default: return caller;
  }
}

// The window's margin (its columns left of the window) and every CR go.
std::string CleanText(const ChatSession& chat, uint8_t kind, std::string_view text) {
  std::size_t margin = 0;
  if (kind == kSysopWindow) margin = chat.sysopWindow.left - 1u;
  if (kind == kCallerWindow) margin = chat.callerWindow.left - 1u;
  text.remove_prefix(std::min(margin, text.size()));
  std::string cleaned;
  for (char c : text)
    if (c != '\r') cleaned += c;
  return cleaned;
}

std::string FileHeader() {
  std::string stars = core::RepeatChar('*', kRuleLength);
  return stars + "\r\n" + std::string(records::sessionInfo.programTitle.view()) + " chat log\r\n" + stars +
         "\r\n\r\n";
}

std::string SessionHeader(platform::Clock& clock) {
  const platform::DosDateTime now = clock.Now();
  std::string title(records::sessionInfo.programTitle.view());
  return "\r\n" + title + " Capture file opened at " + core::TwoDigits(now.hour) + ":" +
         core::TwoDigits(now.minute) + " on " + core::TwoDigits(now.day) + "-" + core::MonthName(now.month) + "-" +
         core::TwoDigitYear(now.year) + "\r\nChatting with " + core::LogText(records::callerInfo.userName.view()) +
         " from " + core::LogText(records::callerInfo.location.view()) + "\r\n" +
         core::RepeatChar('-', kRuleLength) + "\r\n";
}

// "%N" stands for the node; the name is fixed from the first entry on.
std::string ChatLogPath(console::LogFile<255>& log) {
  if (records::chatConfig.chatLogPath != log.configured) {
    log.configured = records::chatConfig.chatLogPath.str();
    log.path = core::WithNodeNumber(records::chatConfig.chatLogPath.view(), records::callerInfo.node);
  }
  return log.path.str();
}

}  // namespace

void WriteChatLog(console::DoorConsole& door, const ChatSession& chat, uint8_t kind, std::string_view text) {
  if (kind != kSessionHeader && kind > kCallerWindow) return;
  std::string cleaned = CleanText(chat, kind, text.substr(0, 255));
  if (records::chatConfig.chatLogPath.empty()) return;
  if (cleaned.empty() && kind != kSessionHeader) return;

  std::string entry =
      kind == kSessionHeader ? SessionHeader(*door.host.clock) : core::LogText(SpeakerMark(kind) + "> " + cleaned) + "\r\n";
  // A log that exists but cannot be appended to (locked, read-only) keeps its
  // history: this entry is lost and the next one tries again. Only a log that
  // is not there yet is created, with its file header.
  const std::string path = ChatLogPath(door.chatLog);
  if (!door.host.files->FileExists(path) && door.host.files->CreateExclusive(path)) entry = FileHeader() + entry;
  if (const platform::FileResult<> written = door.host.files->AppendBytes(path, entry); !written)
    ReportLogLoss(door, door.chatLog.lossReported, "chat log", path, written.error(), "its lines are lost");
}

}  // namespace chat
