/*
 * Translates between the fixed byte layout of KALVOR.CFG and ChatConfig. Decoding and encoding go
 * through the same offsets and widths, so a field that is moved or added has to be changed in both
 * functions.
 */
#include "session/config_record.h"

#include <algorithm>
#include <cstdint>

#include "core/byte_fields.h"

namespace session {

namespace {

// File offsets of the fields.
constexpr std::size_t kPageSeconds = 40;
// A string takes its width plus the length byte, so 42 + 1 + 255 gives 298, where the next field
// starts. The fields follow each other without gaps up to 1094, which is why kConfigUsedEnd is
// 1095.
constexpr std::size_t kMessageArea = 42;
constexpr std::size_t kChatLogPath = 298;
constexpr std::size_t kLogPath = 399;
constexpr std::size_t kLogStyle = 500;
constexpr std::size_t kSendCommand = 501;
constexpr std::size_t kReceiveCommand = 602;
constexpr std::size_t kReceiveDir = 703;
constexpr std::size_t kUseMarkerFile = 804;
constexpr std::size_t kEditorCommand = 805;
constexpr std::size_t kAvailabilityMap = 906;
constexpr std::size_t kScrollLockIgnored = 990;
constexpr std::size_t kMinReasonLength = 991;
constexpr std::size_t kAvailabilityFile = 992;
constexpr std::size_t kAvailableChar = 1093;
constexpr std::size_t kUnavailableChar = 1094;

}  // namespace

void DecodeConfigRecord(std::string_view record, records::ChatConfig& config) {
  // A short record leaves config as it was, with no field half read, and the offsets below need no
  // checks of their own.
  if (record.size() < kConfigUsedEnd) return;
  config.pageSeconds = core::Read16(record, kPageSeconds);
  config.messageArea = core::PascalStringAt(record, kMessageArea, kConfigLongString);
  config.chatLogPath = core::PascalStringAt(record, kChatLogPath, kConfigShortString);
  config.logPath = core::PascalStringAt(record, kLogPath, kConfigShortString);
  config.logStyle = core::ByteAt(record, kLogStyle);
  config.sendCommand = core::PascalStringAt(record, kSendCommand, kConfigShortString);
  config.receiveCommand = core::PascalStringAt(record, kReceiveCommand, kConfigShortString);
  config.receiveDir = core::PascalStringAt(record, kReceiveDir, kConfigShortString);
  // Any non-zero byte counts as true, but encoding writes 1, so a 2 in the file does not survive a
  // round trip.
  config.useMarkerFile = core::ByteAt(record, kUseMarkerFile) != 0;
  config.editorCommand = core::PascalStringAt(record, kEditorCommand, kConfigShortString);
  // The array's size sets how many bytes are read: 906 + 84 ends at 990, the next field. A larger
  // map would run into it.
  for (std::size_t i = 0; i < config.availabilityMap.size(); ++i)
    config.availabilityMap[i] = core::ByteAt(record, kAvailabilityMap + i);
  config.scrollLockIgnored = core::ByteAt(record, kScrollLockIgnored);
  config.minReasonLength = core::ByteAt(record, kMinReasonLength);
  config.availabilityFile = core::PascalStringAt(record, kAvailabilityFile, kConfigShortString);
  config.availableChar = record[kAvailableChar];
  config.unavailableChar = record[kUnavailableChar];
}

std::string EncodeConfigRecord(const records::ChatConfig& config, std::string_view header) {
  // The zero fill covers what no field writes, such as bytes 1095 to 8191.
  std::string record(records::kConfigSize, '\0');
  // Replaces as many bytes as it puts in, so the record keeps its size and the offsets hold. A
  // 10-character header leaves bytes 10 to 39 zero.
  record.replace(0, std::min(header.size(), kConfigHeaderSize), header.substr(0, kConfigHeaderSize));
  core::Write16(record, kPageSeconds, config.pageSeconds);
  PutPascalString(record, kMessageArea, kConfigLongString, config.messageArea);
  PutPascalString(record, kChatLogPath, kConfigShortString, config.chatLogPath);
  PutPascalString(record, kLogPath, kConfigShortString, config.logPath);
  record[kLogStyle] = static_cast<char>(config.logStyle);
  PutPascalString(record, kSendCommand, kConfigShortString, config.sendCommand);
  PutPascalString(record, kReceiveCommand, kConfigShortString, config.receiveCommand);
  PutPascalString(record, kReceiveDir, kConfigShortString, config.receiveDir);
  record[kUseMarkerFile] = config.useMarkerFile ? 1 : 0;
  PutPascalString(record, kEditorCommand, kConfigShortString, config.editorCommand);
  for (std::size_t i = 0; i < config.availabilityMap.size(); ++i)
    record[kAvailabilityMap + i] = static_cast<char>(config.availabilityMap[i]);
  record[kScrollLockIgnored] = static_cast<char>(config.scrollLockIgnored);
  record[kMinReasonLength] = static_cast<char>(config.minReasonLength);
  PutPascalString(record, kAvailabilityFile, kConfigShortString, config.availabilityFile);
  record[kAvailableChar] = config.availableChar;
  record[kUnavailableChar] = config.unavailableChar;
  return record;
}

}  // namespace session
