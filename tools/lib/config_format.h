#pragma once
// KALVOR.CFG as a text file for the sysop: one "name = value" line per
// field of ChatConfig, and the weekly availability map as "available" lines
// of day and time ranges.
#include <string>
#include <string_view>
#include <vector>

#include "lib/setting_lines.h"
#include "records/chat_config.h"

namespace tools {

// The identification written into the 40-byte header of a made file.
extern const std::string_view kConfigFileHeader;

struct ConfigText {
  records::ChatConfig config;      // start values for settings left out
  std::vector<LineError> errors;   // empty when the text is good
};
ConfigText ParseConfigText(std::string_view text);

struct FormattedConfig {
  std::string text;
  std::string error;               // set when a field cannot be written as text
};
FormattedConfig FormatConfigText(const records::ChatConfig& config);

}  // namespace tools
