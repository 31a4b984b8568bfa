#include "paging/availability.h"

#include <string>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/chat_config.h"

namespace paging {

namespace {
constexpr unsigned kQuarterHoursPerWeek = 7 * 96;

// The first character of the availability file's first line, when it is one
// of the two configured marks: the file overrides the weekly map.
bool AvailabilityFileSays(const platform::Files& files, bool& available) {
  if (records::chatConfig.availabilityFile.empty()) return false;
  platform::FileReader file;
  std::string line;
  if (!file.Open(files, records::chatConfig.availabilityFile) || !file.ReadLine(line) || line.empty())
    return false;
  if (line[0] == records::chatConfig.unavailableChar) {
    available = false;
    return true;
  }
  if (line[0] == records::chatConfig.availableChar) {
    available = true;
    return true;
  }
  return false;
}

// One bit per quarter hour of the week, Sunday 00:00 first, bit 0 the least
// significant.
bool WeeklyMapSays(platform::Clock& clock) {
  const platform::DosDateTime now = clock.Now();
  const unsigned index = now.dayOfWeek * 96u + now.hour * 4u + now.minute / 15u;
  if (index >= kQuarterHoursPerWeek) return false;
  return (records::chatConfig.availabilityMap[index / 8] >> (index % 8) & 1) != 0;
}
}  // namespace

bool sysopAvailable(console::DoorConsole& door) {
  bool available = false;
  if (AvailabilityFileSays(*door.host.files, available)) return available;
  if (!WeeklyMapSays(*door.host.clock)) return false;
  return !(ScrollLockOn(door) && records::chatConfig.scrollLockIgnored != 1);
}

}  // namespace paging
