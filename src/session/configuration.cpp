#include "session/configuration.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "machine/random.h"
#include "machine/random_seed.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/config_record.h"

namespace session {

namespace {

constexpr std::size_t kConfigReadSize = records::kConfigSize - kConfigHeaderSize;
// Greeting lines are counted by their first characters only; the file is the
// sysop's, but no line is held without bound.
constexpr std::size_t kCountedLineLength = 65536;

bool HasVisibleCharacter(std::string_view line) {
  for (char c : line)
    if (static_cast<uint8_t>(c) > 0x20) return true;
  return false;
}

}  // namespace

void ReadConfigurationIntoChatConfig(console::DoorConsole& door) {
  platform::FileReader file;
  const std::string path = records::sessionInfo.homeDir.str() + "KALVOR.CFG";
  const platform::FileResult<> opened = file.Open(*door.host.files, path);
  if (!opened && opened.error() == platform::FileError::kNotFound) {
    ReportSetupError(door, "Configuration not found",
                     "there is no " + path +
                         "; the door reads its files from the directory of the program file as it was started,"
                         " so start the kalvor of a door directory (kalvor-node DIR makes one), as in"
                         " cd /bbs/node1 && /bbs/door/kalvor");
    return;
  }
  if (!opened) {
    ReportError(door, "Unable to open configuration");
    return;
  }
  std::string record(records::kConfigSize, '\0');
  if (!file.Seek(kConfigHeaderSize) ||
      file.Read(record.data() + kConfigHeaderSize, kConfigReadSize) != kConfigReadSize) {
    ReportError(door, "Unable to read configuration");
    return;
  }
  DecodeConfigRecord(record, records::chatConfig);
}

// Counts the lines that hold more than blanks and control characters, then
// draws r below that count and takes physical line r, blank or not; so with
// blank lines in the file the last lines are never chosen.
void ChooseGreetingLineIntoRecords(console::DoorConsole& door) {
  std::string path = platform::CompanionFile(records::sessionInfo.programPath, "HLO");
  platform::FileReader file;
  if (!file.Open(*door.host.files, path)) return;
  uint16_t count = 0;
  std::string line;
  while (count < UINT16_MAX && file.ReadLine(line, kCountedLineLength))
    if (HasVisibleCharacter(line)) ++count;
  if (count == 0 || !file.Seek(0)) return;
  uint16_t skip = RandomFromClock(*door.host.clock).Below(count);
  for (uint16_t i = 0; i < skip; ++i) file.ReadLine(line, 0);
  if (file.ReadLine(line, records::greetingLine.capacity())) records::greetingLine = line;
}

}  // namespace session
