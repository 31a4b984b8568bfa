#include "session/config_record.h"

#include <algorithm>
#include <cstdint>

namespace {

// File offsets of the fields.
constexpr std::size_t kPageSeconds = 40;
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

uint8_t ByteAt(std::string_view record, std::size_t offset) {
  return static_cast<uint8_t>(record[offset]);
}

std::string_view StringAt(std::string_view record, std::size_t offset, std::size_t width) {
  std::size_t length = std::min<std::size_t>(ByteAt(record, offset), width);
  return record.substr(offset + 1, length);
}

void PutString(std::string& record, std::size_t offset, std::size_t width, std::string_view text) {
  std::size_t length = std::min(text.size(), width);
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text.substr(0, length));
}

}  // namespace

void DecodeConfigRecord(std::string_view record, ChatConfig& config) {
  if (record.size() < kConfigUsedEnd) return;
  config.pageSeconds = static_cast<uint16_t>(ByteAt(record, kPageSeconds) | ByteAt(record, kPageSeconds + 1) << 8);
  config.messageArea = StringAt(record, kMessageArea, kConfigLongString);
  config.chatLogPath = StringAt(record, kChatLogPath, kConfigShortString);
  config.logPath = StringAt(record, kLogPath, kConfigShortString);
  config.logStyle = ByteAt(record, kLogStyle);
  config.sendCommand = StringAt(record, kSendCommand, kConfigShortString);
  config.receiveCommand = StringAt(record, kReceiveCommand, kConfigShortString);
  config.receiveDir = StringAt(record, kReceiveDir, kConfigShortString);
  config.useMarkerFile = ByteAt(record, kUseMarkerFile) != 0;
  config.editorCommand = StringAt(record, kEditorCommand, kConfigShortString);
  for (std::size_t i = 0; i < config.availabilityMap.size(); ++i)
    config.availabilityMap[i] = ByteAt(record, kAvailabilityMap + i);
  config.scrollLockIgnored = ByteAt(record, kScrollLockIgnored);
  config.minReasonLength = ByteAt(record, kMinReasonLength);
  config.availabilityFile = StringAt(record, kAvailabilityFile, kConfigShortString);
  config.availableChar = record[kAvailableChar];
  config.unavailableChar = record[kUnavailableChar];
}

std::string EncodeConfigRecord(const ChatConfig& config, std::string_view header) {
  std::string record(kConfigSize, '\0');
  record.replace(0, std::min(header.size(), kConfigHeaderSize), header.substr(0, kConfigHeaderSize));
  record[kPageSeconds] = static_cast<char>(config.pageSeconds & 0xFF);
  record[kPageSeconds + 1] = static_cast<char>(config.pageSeconds >> 8);
  PutString(record, kMessageArea, kConfigLongString, config.messageArea);
  PutString(record, kChatLogPath, kConfigShortString, config.chatLogPath);
  PutString(record, kLogPath, kConfigShortString, config.logPath);
  record[kLogStyle] = static_cast<char>(config.logStyle);
  PutString(record, kSendCommand, kConfigShortString, config.sendCommand);
  PutString(record, kReceiveCommand, kConfigShortString, config.receiveCommand);
  PutString(record, kReceiveDir, kConfigShortString, config.receiveDir);
  record[kUseMarkerFile] = config.useMarkerFile ? 1 : 0;
  PutString(record, kEditorCommand, kConfigShortString, config.editorCommand);
  for (std::size_t i = 0; i < config.availabilityMap.size(); ++i)
    record[kAvailabilityMap + i] = static_cast<char>(config.availabilityMap[i]);
  record[kScrollLockIgnored] = static_cast<char>(config.scrollLockIgnored);
  record[kMinReasonLength] = static_cast<char>(config.minReasonLength);
  PutString(record, kAvailabilityFile, kConfigShortString, config.availabilityFile);
  record[kAvailableChar] = config.availableChar;
  record[kUnavailableChar] = config.unavailableChar;
  return record;
}
