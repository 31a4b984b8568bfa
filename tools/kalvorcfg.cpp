// The sysop's tool for KALVOR.CFG: turns the settings text into the door's
// binary file and back.
#include <iostream>
#include <optional>
#include <string>

#include "lib/config_format.h"
#include "lib/tool_io.h"
#include "session/config_record.h"

namespace {

constexpr std::string_view kTool = "kalvorcfg";

constexpr std::string_view kUsage =
    "usage: kalvorcfg text2cfg IN.txt OUT.CFG   make the door's configuration file\n"
    "       kalvorcfg cfg2text IN.CFG [OUT.txt] write a configuration file as text\n"
    "                                           (to standard output without OUT.txt)\n"
    "       kalvorcfg --help | --version\n"
    "Bad lines are reported as IN.txt:LINE: message, and then nothing is written.\n"
    "Run cfg2text on any configuration file to see every setting explained.\n";

// Parses the whole text before it encodes anything, so the bad lines come out together and a
// single one is enough to give no record. An empty result means the reason is already on stderr.
std::optional<std::string> TextToConfig(const std::string& in, const std::string& text) {
  tools::ConfigText parsed = tools::ParseConfigText(text);
  if (!parsed.errors.empty()) {
    std::cerr << LineErrorsText(parsed.errors, in);
    return std::nullopt;
  }
  return session::EncodeConfigRecord(parsed.config, tools::kConfigFileHeader);
}

std::optional<std::string> ConfigToText(const std::string& in, const std::string& record) {
  // Only a file shorter than kConfigSize is refused here. A longer one passes and goes to the
  // decoder whole.
  if (record.size() < records::kConfigSize) {
    std::cerr << kTool << ": " << in << " is no configuration file (" << record.size() << " bytes, "
              << records::kConfigSize << " expected)\n";
    return std::nullopt;
  }
  records::ChatConfig config;
  session::DecodeConfigRecord(record, config);
  tools::FormattedConfig formatted = tools::FormatConfigText(config);
  // A record of sufficient size can still fail to format, so this second check stands apart from
  // the size check.
  if (!formatted.error.empty()) {
    std::cerr << kTool << ": " << formatted.error << "\n";
    return std::nullopt;
  }
  return formatted.text;
}

// Read beside the usage text, the first flag marks a command that takes an input file and the
// second one whose output name is required: cfg2text may leave it out, text2cfg may not.
const tools::ToolCommand kCommands[] = {
    {"text2cfg", true, true, TextToConfig},
    {"cfg2text", true, false, ConfigToText},
};

}  // namespace

int main(int argc, char** argv) { return RunTool(kTool, kUsage, kCommands, argc, argv); }
