/*
 * Stores each message as a numbered N.msg file with a fixed header, and reads such a directory
 * back in number order. Store scans the names for the highest number, writes the complete file
 * under a temporary name and links it to the next free number, so several posters can share the
 * directory without a lock. MessageFile and ReadMsgDirectory use the same offsets and widths and
 * must stay in step. The temporary name carries process and machine, by which a later post can
 * tell an abandoned file from one still in use.
 */
#include "message/bases/msg_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "core/byte_fields.h"
#include "core/formatters.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/host_names.h"

namespace message::bases {

namespace {

// Each text field starts where the one before it ends, up to the date; the bytes from 164 to 183
// are left zero by MessageFile.
constexpr std::size_t kFromAt = 0, kToAt = 36, kSubjectAt = 72, kDateAt = 144, kReplyToAt = 184,
                      kAttributeAt = 186;
constexpr std::size_t kNameField = 36, kSubjectField = 72, kDateField = 20;
// Numbers of the stored files; past this a name is taken for junk.
constexpr uint32_t kHighestNumber = 999999999;
// Bounds both loops in Store: the temporary names tried and the message numbers tried.
constexpr int kNumberTries = 1000;

// The number of a file named N.msg in any letter case.
std::optional<uint32_t> MessageNumber(std::string_view name) {
  const std::size_t dot = name.find('.');
  // At most nine digits may stand before the dot, so the sum below cannot overflow 32 bits.
  // Leading zeros are accepted: "007.msg" is number 7.
  if (dot == 0 || dot == std::string_view::npos || dot > 9 || !platform::WildcardMatch(".MSG", name.substr(dot)))
    return std::nullopt;
  uint32_t number = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  if (number == 0 || number > kHighestNumber) return std::nullopt;
  return number;
}

// A message file on its way: .kalvor.<pid>.<n>.<host>.tmp, a name no reader
// takes for a message. A process killed while it posts leaves it behind.
constexpr std::string_view kTempPrefix = ".kalvor.", kTempSuffix = ".tmp";

// The machine name comes last because it may hold dots itself; StaleTemporary splits only at the
// first two.
std::string TempName(uint32_t pid, uint32_t n, std::string_view machine) {
  return std::string(kTempPrefix) + std::to_string(pid) + "." + std::to_string(n) + "." + std::string(machine) +
         std::string(kTempSuffix);
}

// Whether the name is a temporary of a process of this machine that is gone.
bool StaleTemporary(std::string_view name, std::string_view machine) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  // With prefix and suffix gone, "412.3.bbs" splits into process 412, counter 3 and machine "bbs".
  // The machine must match, since a process id says nothing about processes on another host that
  // shares the directory.
  const std::size_t pidEnd = name.find('.'), counterEnd = name.find('.', pidEnd + 1);
  if (pidEnd == 0 || pidEnd > 10 || counterEnd == std::string_view::npos || name.substr(counterEnd + 1) != machine)
    return false;
  uint64_t pid = 0;
  for (char c : name.substr(0, pidEnd)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + static_cast<uint64_t>(c - '0');
  }
  // Ten digits can exceed 32 bits, so the id is gathered in 64 and checked before it is narrowed.
  return pid <= UINT32_MAX && !platform::ProcessRuns(static_cast<uint32_t>(pid));
}

std::vector<std::pair<uint32_t, std::string>> NumberedFiles(const platform::Files& files, const std::string& directory) {
  std::vector<std::pair<uint32_t, std::string>> numbered;
  for (const std::string& name : files.SearchDirectory(directory, "*.MSG"))
    if (auto number = MessageNumber(name)) numbered.emplace_back(*number, name);
  // Sorts by value, where plain names would put "10.msg" before "2.msg".
  std::sort(numbered.begin(), numbered.end());
  return numbered;
}

// A NUL-padded field of width bytes holding at most width - 1 characters.
void PutField(std::string& bytes, std::size_t offset, std::size_t width, std::string_view text) {
  // Nothing writes the padding: the buffer must be zeroed beforehand and reach past the field, and
  // the last byte kept free then ends the text.
  const std::string_view kept = CutTo(text, width - 1);
  std::copy(kept.begin(), kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string_view FieldAt(std::string_view bytes, std::size_t offset, std::size_t width) {
  // A field filled to its last byte without a NUL is returned at full width. The view points into
  // bytes.
  std::string_view field = bytes.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

std::string MessageFile(const MessageDraft& draft) {
  std::string bytes(kMsgHeaderSize, '\0');
  PutField(bytes, kFromAt, kNameField, draft.sender);
  PutField(bytes, kToAt, kNameField, draft.recipient);
  PutField(bytes, kSubjectAt, kSubjectField, draft.subject);
  const LocalStamp& s = draft.written;
  char date[32];
  // The text is always 19 characters for a two-digit day, as in "05 Mar 24  14:07:00", which with
  // its NUL fills the 20-byte field.
  std::snprintf(date, sizeof date, "%02u %.3s %02u  %02u:%02u:00", s.day, core::MonthName(s.month).c_str(),
                s.year % 100, s.hour, s.minute);
  PutField(bytes, kDateAt, kDateField, date);
  // The field has 16 bits. A larger number is stored as 0, no reply, because cutting it would
  // point at another message: 70000 would turn into 4464.
  core::Write16(bytes, kReplyToAt, static_cast<uint16_t>(draft.replyTo <= 0xFFFF ? draft.replyTo : 0));
  using namespace msg_attribute;
  core::Write16(bytes, kAttributeAt,
          static_cast<uint16_t>((draft.isPrivate ? kPrivate : 0) | (draft.crash ? kCrash : 0) |
                                (draft.local ? kLocal : 0)));
  bytes += draft.body;
  // The reader takes the text up to the first NUL, so this byte marks its end.
  bytes += '\0';
  return bytes;
}

}  // namespace

core::Result<std::unique_ptr<DraftMessage>> MsgDirectoryArea::Open(const platform::Files& files, const std::string& directory) {
  if (!files.DirectoryExists(directory)) return core::Fail("there is no message directory " + directory);
  return std::unique_ptr<DraftMessage>(new MsgDirectoryArea(files, directory));
}

core::Result<void> MsgDirectoryArea::Store(const MessageDraft& draft) {
  // One pass over the names, none stat'ed: the highest number, and the
  // temporaries of posters that died.
  const std::string machine = platform::MachineName();
  // Stays 0 in a directory without messages, so the first one becomes 1.msg. Gaps below the
  // highest number are not filled.
  uint32_t highest = 0;
  for (const std::string& name : platform::DirectoryNames(directory_)) {
    if (const auto number = MessageNumber(name)) highest = std::max(highest, *number);
    else if (StaleTemporary(name, machine)) (void)platform::RemoveFile(directory_ + "/" + name);
  }
  // The whole file is written under its temporary name and then linked to
  // its number: a taken number fails the link, never a write.
  std::string temp;
  // Set to "name taken" so that the loop is entered; each further try takes a new counter value,
  // and any other error stops it.
  platform::MoveResult result{EEXIST};
  for (int tries = 0; tries < kNumberTries && result.nameTaken(); ++tries) {
    temp = directory_ + "/" + TempName(platform::ProcessId(), ++stored_, machine);
    result = platform::WriteNewFile(temp, MessageFile(draft));
  }
  if (!result.done()) return core::Fail("the message directory " + directory_ + " cannot be written: " + result.Text());
  // Set back to "name taken" for the second loop. With 41 as the highest number it tries 42.msg,
  // then 43.msg if another poster took 42 since the scan. When no number is left to try, the value
  // stays and selects the "no free message number" text below.
  result = {EEXIST};
  for (uint32_t number = highest + 1; number <= kHighestNumber && number - highest <= kNumberTries && result.nameTaken();
       ++number)
    result = platform::LinkFile(temp, directory_ + "/" + std::to_string(number) + ".msg");
  (void)platform::RemoveFile(temp);  // one left behind goes at a post after this process
  if (result.done()) return {};
  return core::Fail(result.nameTaken() ? "no free message number in the message directory " + directory_
                                       : "the message cannot be stored in the message directory " + directory_ +
                                             ": " + result.Text());
}

AreaListing ReadMsgDirectory(const platform::Files& files, const std::string& directory) {
  AreaListing listing;
  if (!files.DirectoryExists(directory)) {
    listing.error = "there is no message directory " + directory;
    return listing;
  }
  for (const auto& [number, name] : NumberedFiles(files, directory)) {
    const platform::FileResult<std::string> file = files.ReadFileBytes(directory + "/" + name);
    // A file shorter than the header is skipped; taking a field that starts past its end would
    // throw.
    if (!file || file->size() < kMsgHeaderSize) continue;
    const std::string_view bytes = *file;
    StoredMessage message;
    // The number comes from the file name, so gaps in the directory stay visible and a skipped
    // file does not shift the others.
    message.number = number;
    message.sender = FieldAt(bytes, kFromAt, kNameField);
    message.recipient = FieldAt(bytes, kToAt, kNameField);
    message.subject = FieldAt(bytes, kSubjectAt, kSubjectField);
    message.written = FieldAt(bytes, kDateAt, kDateField);
    const std::string_view text = bytes.substr(kMsgHeaderSize);
    message.body = text.substr(0, text.find('\0'));
    listing.messages.push_back(std::move(message));
  }
  return listing;
}

}  // namespace message::bases
