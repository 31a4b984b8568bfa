// The sysop's tool for KALVOR.CFG: turns the settings text into the door's
// binary file and back.
#include <iostream>
#include <string>
#include <vector>

#include "session/config_format.h"
#include "session/config_record.h"
#include "tool_io.h"

namespace {

constexpr std::string_view kTool = "kalvorcfg";

constexpr std::string_view kUsage =
    "usage: kalvorcfg text2cfg IN.txt OUT.CFG   make the door's configuration file\n"
    "       kalvorcfg cfg2text IN.CFG [OUT.txt] write a configuration file as text\n"
    "                                           (to standard output without OUT.txt)\n"
    "       kalvorcfg --help\n"
    "Bad lines are reported as LINE: message, and then nothing is written.\n"
    "Run cfg2text on any configuration file to see every setting explained.\n";

int TextToConfig(const std::string& in, const std::string& out) {
  auto text = ReadToolInput(kTool, in);
  if (!text) return 1;
  ConfigText parsed = ParseConfigText(*text);
  if (!parsed.errors.empty()) {
    std::cerr << LineErrorsText(parsed.errors);
    return 1;
  }
  return WriteToolOutput(kTool, out, EncodeConfigRecord(parsed.config, kConfigFileHeader)) ? 0 : 1;
}

int ConfigToText(const std::string& in, const std::string& out) {
  auto record = ReadToolInput(kTool, in);
  if (!record) return 1;
  if (record->size() < kConfigSize) {
    std::cerr << kTool << ": " << in << " is no configuration file (" << record->size() << " bytes, "
              << kConfigSize << " expected)\n";
    return 1;
  }
  ChatConfig config;
  DecodeConfigRecord(*record, config);
  FormattedConfig formatted = FormatConfigText(config);
  if (!formatted.error.empty()) {
    std::cerr << kTool << ": " << formatted.error << "\n";
    return 1;
  }
  return WriteToolOutput(kTool, out, formatted.text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 3 && args[0] == "text2cfg") return TextToConfig(args[1], args[2]);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "cfg2text")
    return ConfigToText(args[1], args.size() == 3 ? args[2] : "");
  std::cerr << kUsage;
  return 2;
}
