#include "message/bases/jam_base.h"

#include <array>
#include <cstdio>
#include <optional>

#include "message/bases/jam_crc.h"
#include "core/byte_fields.h"
#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/record_file.h"

namespace message::bases {

namespace {

constexpr std::string_view kSignature{"JAM\0", 4};
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kNameMax = 100, kPidMax = 40;
// How far the search for a post that died looks: index records back from
// the end, headers past the last indexed one, and the subfields read.
constexpr uint64_t kRecordsLookedBack = 64, kHeadersWalked = 64, kSubfieldsRead = 64u << 10;

namespace subfield {
constexpr uint16_t kSender = 2, kReceiver = 3, kMsgId = 4, kSubject = 6, kPid = 7, kKludge = 2000,
                   kTzUtc = 2004;
}

// Base header fields at their offsets.
constexpr std::size_t kCreatedAt = 4, kModCounterAt = 8, kActiveAt = 12, kPasswordAt = 16, kBaseNumberAt = 20;
// Message header fields.
constexpr std::size_t kRevisionAt = 4, kSubfieldLengthAt = 8, kMsgIdCrcAt = 16, kReplyCrcAt = 20, kReplyToAt = 24,
                      kDateWrittenAt = 36, kDateProcessedAt = 44, kNumberAt = 48, kAttributeAt = 52,
                      kTextOffsetAt = 60, kTextLengthAt = 64, kMessagePasswordAt = 68;

enum JamFile { kHeaders, kText, kIndex, kLastRead };
constexpr std::array<std::string_view, 4> kExtensions = {".jhr", ".jdt", ".jdx", ".jlr"};

std::string JamPath(const platform::Files& files, const std::string& base, JamFile file) {
  const std::string path = base + std::string(kExtensions[file]);
  return files.FindExisting(path).value_or(path);
}

std::string NewBaseHeader() {
  std::string header(kJamBaseHeaderSize, '\0');
  header.replace(0, 4, kSignature);
  core::Write32(header, kCreatedAt, static_cast<uint32_t>(platform::UnixSecondsNow()));
  core::Write32(header, kPasswordAt, kNone);
  core::Write32(header, kBaseNumberAt, 1);
  return header;
}

void AppendSubfield(std::string& out, uint16_t id, std::string_view data) {
  std::string head(8, '\0');
  core::Write16(head, 0, id);
  core::Write32(head, 4, static_cast<uint32_t>(data.size()));
  out += head;
  out += data;
}

std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string TzUtcText(const LocalStamp& stamp) {
  const int32_t offset = platform::UtcOffsetMinutes(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute);
  const int32_t minutes = offset < 0 ? -offset : offset;
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d%02d", offset < 0 ? "-" : "", minutes / 60, minutes % 60);
  return text;
}

uint32_t Attribute(const MessageDraft& draft) {
  using namespace jam_attribute;
  return (draft.local ? kLocal : 0) | (draft.isPrivate ? kPrivate : 0) | (draft.crash ? kCrash : 0) |
         (draft.localArea ? kTypeLocal : 0);
}

// The message header with its subfields.
std::string MessageHeader(const MessageDraft& draft, uint32_t number, uint32_t textOffset) {
  const uint32_t written = static_cast<uint32_t>(StampSeconds(draft.written));
  const std::string msgId = "kalvor.local " + Hex8(written ^ (number * 2654435761u) ^ platform::ProcessId());
  std::string subfields;
  AppendSubfield(subfields, subfield::kSender, CutTo(draft.sender, kNameMax));
  AppendSubfield(subfields, subfield::kReceiver, CutTo(draft.recipient, kNameMax));
  AppendSubfield(subfields, subfield::kSubject, CutTo(draft.subject, kNameMax));
  AppendSubfield(subfields, subfield::kMsgId, msgId);
  AppendSubfield(subfields, subfield::kPid, CutTo("kalvor.OVR 1", kPidMax));
  AppendSubfield(subfields, subfield::kKludge, "CHRS: CP437 2");
  AppendSubfield(subfields, subfield::kTzUtc, TzUtcText(draft.written));

  std::string header(kJamMessageHeaderSize, '\0');
  header.replace(0, 4, kSignature);
  core::Write16(header, kRevisionAt, 1);
  core::Write32(header, kSubfieldLengthAt, static_cast<uint32_t>(subfields.size()));
  core::Write32(header, kMsgIdCrcAt, JamCrc(msgId));
  core::Write32(header, kReplyCrcAt, kNone);
  core::Write32(header, kReplyToAt, draft.replyTo);
  core::Write32(header, kDateWrittenAt, written);
  core::Write32(header, kDateProcessedAt, written);
  core::Write32(header, kNumberAt, number);
  core::Write32(header, kAttributeAt, Attribute(draft));
  core::Write32(header, kTextOffsetAt, textOffset);
  core::Write32(header, kTextLengthAt, static_cast<uint32_t>(draft.body.size()));
  core::Write32(header, kMessagePasswordAt, kNone);
  return header + subfields;
}

// The open files of a base, checked: a base header with its signature and an
// index of whole records.
struct OpenBase {
  platform::RecordFile headers, text, index;
  std::string baseHeader;
};

core::Result<void> OpenFiles(const platform::Files& files, const std::string& base, OpenBase& open) {
  if (open.headers.Open(JamPath(files, base, kHeaders), false) &&
      open.text.Open(JamPath(files, base, kText), false) &&
      open.index.Open(JamPath(files, base, kIndex), false))
    return {};
  return core::Fail("the JAM base " + base + " cannot be opened for writing");
}

core::Result<void> Check(const std::string& base, OpenBase& open) {
  if (!open.headers.ReadAt(0, kJamBaseHeaderSize, open.baseHeader) ||
      std::string_view(open.baseHeader).substr(0, 4) != kSignature)
    return core::Fail("the JAM base " + base + " has a broken header");
  if (open.index.Size() % kJamIndexRecordSize != 0)
    return core::Fail("the index of the JAM base " + base + " is cut short");
  return {};
}

// Gives a base that is being created (an empty .jhr and index) its header
// and its other files, under the lock so that two nodes creating it at once
// both find it whole.
core::Result<void> CompleteNewBase(const platform::Files& files, const std::string& base, platform::RecordFile& headers) {
  const std::string cannot = "the JAM base " + base + " cannot be created";
  platform::RecordFile index;
  if (!index.Open(JamPath(files, base, kIndex), true)) return core::Fail(cannot);
  if (index.Size() != 0) return core::Fail("the JAM base " + base + " has a broken header");
  for (JamFile file : {kText, kLastRead}) {
    platform::RecordFile other;
    if (!other.Open(JamPath(files, base, file), true)) return core::Fail(cannot);
  }
  if (headers.WriteAt(0, NewBaseHeader()) && headers.Sync()) return {};
  return core::Fail(cannot);
}

// The base's files opened under the lock and checked, a base that is not
// there yet created.
core::Result<void> OpenCreating(const platform::Files& files, const std::string& base, OpenBase& open) {
  if (!open.headers.Open(JamPath(files, base, kHeaders), true) || !open.headers.LockFirstByte())
    return core::Fail("the JAM base " + base + " cannot be opened for writing");
  if (open.headers.Size() == 0)
    if (core::Result<void> made = CompleteNewBase(files, base, open.headers); !made) return made;
  if (core::Result<void> opened = OpenFiles(files, base, open); !opened) return opened;
  return Check(base, open);
}

// A post that died after its message header was written and before its
// index record: the header sits past the last indexed one, with the next
// number. The index and counters are put right under the lock, before the
// next message goes in.
//
// The message header of the index record at `record`, when it is whole.
std::optional<std::string> IndexedHeader(OpenBase& open, uint64_t record) {
  std::string entry, header;
  if (!open.index.ReadAt(record * kJamIndexRecordSize, kJamIndexRecordSize, entry)) return std::nullopt;
  const uint32_t offset = core::Read32(entry, 4);
  if (offset == kNone || !open.headers.ReadAt(offset, kJamMessageHeaderSize, header) ||
      std::string_view(header).substr(0, 4) != kSignature)
    return std::nullopt;
  core::Write32(header, kTextOffsetAt, offset);  // kept for the caller: where it stands
  return header;
}

// Where the headers after the last indexed one start; none when the last
// records point at no header.
std::optional<uint64_t> EndOfIndexedHeaders(OpenBase& open, uint64_t records) {
  if (records == 0) return kJamBaseHeaderSize;
  for (uint64_t record = records, looked = 0; record > 0 && looked < kRecordsLookedBack; --record, ++looked)
    if (const auto header = IndexedHeader(open, record - 1))
      return uint64_t{core::Read32(*header, kTextOffsetAt)} + kJamMessageHeaderSize + core::Read32(*header, kSubfieldLengthAt);
  return std::nullopt;
}

// The receiver's name in a header's subfields.
std::string_view Receiver(std::string_view subfields) {
  while (subfields.size() >= 8) {
    const std::string_view data = subfields.substr(8, core::Read32(subfields, 4));
    if (core::Read16(subfields, 0) == subfield::kReceiver) return data;
    subfields.remove_prefix(8 + data.size());
  }
  return {};
}

// The active messages counted from the index: records that point at a
// header not marked deleted.
[[nodiscard]] bool CountActive(OpenBase& open, uint32_t& active) {
  std::string index, attribute;
  if (!open.index.ReadAt(0, open.index.Size(), index)) return false;
  active = 0;
  for (std::size_t at = 0; at + kJamIndexRecordSize <= index.size(); at += kJamIndexRecordSize) {
    const uint32_t offset = core::Read32(index, at + 4);
    if (offset != kNone && open.headers.ReadAt(offset + kAttributeAt, 4, attribute) &&
        !(core::Read32(attribute, 0) & jam_attribute::kDeleted))
      ++active;
  }
  return true;
}

// Indexes a message whose post died before its index record, then counts
// the active messages anew; false when the base could not be put right.
[[nodiscard]] bool FinishDiedPost(OpenBase& open) {
  const uint64_t records = open.index.Size() / kJamIndexRecordSize, headersSize = open.headers.Size();
  const std::optional<uint64_t> end = EndOfIndexedHeaders(open, records);
  if (!end || *end >= headersSize) return true;
  const uint32_t next = core::Read32(open.baseHeader, kBaseNumberAt) + static_cast<uint32_t>(records);
  std::string header, subfields;
  bool indexed = false;
  for (uint64_t at = *end, walked = 0; at + kJamMessageHeaderSize <= headersSize && walked < kHeadersWalked; ++walked) {
    if (!open.headers.ReadAt(at, kJamMessageHeaderSize, header) || std::string_view(header).substr(0, 4) != kSignature)
      break;
    const uint64_t subfieldLength = core::Read32(header, kSubfieldLengthAt);
    const uint64_t textEnd = uint64_t{core::Read32(header, kTextOffsetAt)} + core::Read32(header, kTextLengthAt);
    if (core::Read32(header, kNumberAt) == next && subfieldLength <= kSubfieldsRead && textEnd <= open.text.Size() &&
        open.headers.ReadAt(at + kJamMessageHeaderSize, subfieldLength, subfields)) {
      std::string record(kJamIndexRecordSize, '\0');
      core::Write32(record, 0, JamCrc(Receiver(subfields).substr(0, kNameMax)));
      core::Write32(record, 4, static_cast<uint32_t>(at));
      if (!open.index.WriteAt(records * kJamIndexRecordSize, record) || !open.index.Sync()) return false;
      indexed = true;
      break;
    }
    at += kJamMessageHeaderSize + subfieldLength;
  }
  // The counters may or may not have been raised before the post died.
  uint32_t active = 0;
  if (!indexed && core::Read32(open.baseHeader, kActiveAt) <= records) return true;
  if (!CountActive(open, active)) return false;
  core::Write32(open.baseHeader, kModCounterAt, core::Read32(open.baseHeader, kModCounterAt) + 1);
  core::Write32(open.baseHeader, kActiveAt, active);
  return open.headers.WriteAt(0, open.baseHeader) && open.headers.Sync();
}

}  // namespace

core::Result<std::unique_ptr<DraftMessage>> JamArea::Open(const platform::Files& files, const std::string& basePath) {
  if (!files.FindExisting(basePath + std::string(kExtensions[kHeaders])) && !files.DirectoryExists(platform::ParentDirectory(basePath)))
    return core::Fail("there is no directory for the JAM base " + basePath);
  OpenBase open;
  if (core::Result<void> opened = OpenCreating(files, basePath, open); !opened) return core::Fail(opened.error());
  return std::unique_ptr<DraftMessage>(new JamArea(files, basePath));
}

core::Result<void> JamArea::Store(const MessageDraft& draft) {
  const platform::Files& files = files_;
  OpenBase open;
  if (core::Result<void> opened = OpenFiles(files, basePath_, open); !opened) return opened;
  if (!open.headers.LockFirstByte()) return core::Fail("the JAM base " + basePath_ + " cannot be locked");
  // Everything is read under the lock: another node may have just added a
  // message, or died adding one.
  if (core::Result<void> checked = Check(basePath_, open); !checked) return checked;
  if (!FinishDiedPost(open))
    return core::Fail("the JAM base " + basePath_ + " cannot be put right after a post that died");

  const uint64_t textOffset = open.text.Size(), headerOffset = open.headers.Size(), indexOffset = open.index.Size();
  if (textOffset + draft.body.size() > kNone || headerOffset >= kNone)
    return core::Fail("the JAM base " + basePath_ + " is full");
  const uint32_t number = core::Read32(open.baseHeader, kBaseNumberAt) + static_cast<uint32_t>(indexOffset / 8);
  std::string indexRecord(kJamIndexRecordSize, '\0');
  core::Write32(indexRecord, 0, JamCrc(draft.recipient.substr(0, kNameMax)));
  core::Write32(indexRecord, 4, static_cast<uint32_t>(headerOffset));
  std::string counters(8, '\0');
  core::Write32(counters, 0, core::Read32(open.baseHeader, kModCounterAt) + 1);
  core::Write32(counters, 4, core::Read32(open.baseHeader, kActiveAt) + 1);

  // The index record goes last: a post that dies before it leaves a message
  // header no reader sees, which the next post indexes (FinishDiedPost).
  const bool written = open.text.WriteAt(textOffset, draft.body) && open.text.Sync() &&
                       open.headers.WriteAt(headerOffset, MessageHeader(draft, number, static_cast<uint32_t>(textOffset))) &&
                       open.headers.Sync() && open.headers.WriteAt(kModCounterAt, counters) && open.headers.Sync() &&
                       open.index.WriteAt(indexOffset, indexRecord) && open.index.Sync();
  if (written) return {};
  // Undo in the reverse order: the record, the counters, the appends.
  (void)open.index.Truncate(indexOffset);
  (void)open.headers.WriteAt(kModCounterAt, std::string_view(open.baseHeader).substr(kModCounterAt, 8));
  (void)open.headers.Truncate(headerOffset);
  (void)open.text.Truncate(textOffset);
  return core::Fail("the message could not be written into the JAM base " + basePath_);
}

AreaListing ReadJamBase(const platform::Files& files, const std::string& base) {
  AreaListing listing;
  const platform::FileResult<std::string> headers = files.ReadFileBytes(JamPath(files, base, kHeaders), 1u << 31);
  const platform::FileResult<std::string> text = files.ReadFileBytes(JamPath(files, base, kText), 1u << 31);
  const platform::FileResult<std::string> index = files.ReadFileBytes(JamPath(files, base, kIndex), 1u << 31);
  if (!headers || !text || !index) {
    listing.error = "the JAM base " + base + " cannot be read";
    return listing;
  }
  const std::string_view jhr = *headers, jdt = *text, records = *index;
  if (jhr.size() < kJamBaseHeaderSize || jhr.substr(0, 4) != kSignature) {
    listing.error = "the JAM base " + base + " has a broken header";
    return listing;
  }
  if (records.size() % kJamIndexRecordSize != 0) listing.error = "the index of " + base + " is cut short";
  const uint32_t baseNumber = core::Read32(jhr, kBaseNumberAt);
  for (std::size_t at = 0; at + kJamIndexRecordSize <= records.size(); at += kJamIndexRecordSize) {
    const uint32_t offset = core::Read32(records, at + 4);
    if (offset == kNone) continue;
    if (offset > jhr.size() || jhr.size() - offset < kJamMessageHeaderSize || jhr.substr(offset, 4) != kSignature) {
      listing.error = "the index of " + base + " points outside its headers";
      continue;
    }
    const std::string_view header = jhr.substr(offset, kJamMessageHeaderSize);
    if (core::Read32(header, kAttributeAt) & jam_attribute::kDeleted) continue;
    StoredMessage message;
    message.number = baseNumber + static_cast<uint32_t>(at / kJamIndexRecordSize);
    std::string_view subfields = jhr.substr(offset + kJamMessageHeaderSize, core::Read32(header, kSubfieldLengthAt));
    while (subfields.size() >= 8) {
      const uint16_t id = core::Read16(subfields, 0);
      const std::string_view data = subfields.substr(8, core::Read32(subfields, 4));
      if (id == subfield::kSender) message.sender = data;
      if (id == subfield::kReceiver) message.recipient = data;
      if (id == subfield::kSubject) message.subject = data;
      subfields.remove_prefix(8 + data.size());
    }
    message.written = StampText(StampFromSeconds(core::Read32(header, kDateWrittenAt)));
    const uint32_t textOffset = core::Read32(header, kTextOffsetAt), textLength = core::Read32(header, kTextLengthAt);
    if (textOffset <= jdt.size()) message.body = jdt.substr(textOffset, textLength);
    listing.messages.push_back(std::move(message));
  }
  return listing;
}

}  // namespace message::bases
