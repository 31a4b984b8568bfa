#include "paging/availability.h"

#include <string>

#include "console/door_console.h"
#include "console/input.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/chat_config.h"

namespace {
constexpr unsigned kQuarterHoursPerWeek = 7 * 96;

// The first character of the availability file's first line, when it is one
// of the two configured marks: the file overrides the weekly map.
bool AvailabilityFileSays(const DoorConsole& door, bool& available) {
  if (chatConfig.availabilityFile.empty()) return false;
  FileReader file;
  std::string line;
  if (file.Open(*door.host.files, chatConfig.availabilityFile) != kDosOk || !file.ReadLine(line) || line.empty())
    return false;
  if (line[0] == chatConfig.unavailableChar) {
    available = false;
    return true;
  }
  if (line[0] == chatConfig.availableChar) {
    available = true;
    return true;
  }
  return false;
}

// One bit per quarter hour of the week, Sunday 00:00 first, bit 0 the least
// significant.
bool WeeklyMapSays(DoorConsole& door) {
  const DosDateTime now = door.host.clock->Now();
  const unsigned index = now.dayOfWeek * 96u + now.hour * 4u + now.minute / 15u;
  if (index >= kQuarterHoursPerWeek) return false;
  return (chatConfig.availabilityMap[index / 8] >> (index % 8) & 1) != 0;
}
}  // namespace

bool sysopAvailable(DoorConsole& door) {
  bool available = false;
  if (AvailabilityFileSays(door, available)) return available;
  if (!WeeklyMapSays(door)) return false;
  return !(ScrollLockOn(door) && chatConfig.scrollLockIgnored != 1);
}
