/*
 * Holds the sysop's configuration as one global record; the initialisers are the values that stay
 * in force when KALVOR.CFG cannot be read.
 */
#pragma once
#include <array>
#include <cstdint>

#include "core/text.h"

namespace records {

constexpr std::size_t kConfigSize = 8192;

struct ChatConfig {
  uint16_t pageSeconds = 30;
  core::Text<255> messageArea;
  // Wider than its field in the file, which holds 100 characters; receiveDir is too.
  core::Text<255> chatLogPath;
  core::Text<100> logPath;
  uint8_t logStyle = 0;
  core::Text<100> sendCommand;
  core::Text<100> receiveCommand;
  core::Text<150> receiveDir;
  bool useMarkerFile = false;
  core::Text<100> editorCommand;
  std::array<uint8_t, 84> availabilityMap = MapAllAvailable();
  uint8_t scrollLockIgnored = 0;
  uint8_t minReasonLength = 0;
  core::Text<100> availabilityFile;
  char availableChar = '3';
  char unavailableChar = '2';

  // Sets each byte to 0xFF, since a plain array initialiser would leave the map all zero.
  static constexpr std::array<uint8_t, 84> MapAllAvailable() {
    std::array<uint8_t, 84> map{};
    for (auto& b : map) b = 0xFF;
    return map;
  }
};

extern ChatConfig chatConfig;
// The line the sysop greets the caller with, from the HLO file.
extern core::Text<80> greetingLine;

}  // namespace records
