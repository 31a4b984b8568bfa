#include "paging/tune_choice.h"

#include <algorithm>
#include <string>

#include "console/output/door_console.h"
#include "console/text/kalvor_files.h"
#include "machine/random.h"
#include "machine/random_seed.h"
#include "paging/tune_player.h"
#include "records/session_info.h"

namespace paging {

namespace {
constexpr int kHighestTune = 9;

// 0 stands for the program's own tune; a number whose file is missing falls
// back to it as well.
int DrawTuneNumber(console::DoorConsole& door) {
  const int highest = std::min(console::HighestKalvorFileNumber(*door.host.files, "SNG"), kHighestTune);
  if (highest < 1) return 0;
  return RandomFromClock(*door.host.clock).Below(static_cast<uint16_t>(highest + 1));
}
}  // namespace

bool OpenTune(console::DoorConsole& door, Tune& tune) {
  const int n = DrawTuneNumber(door);
  bool open = n >= 1 && tune.file.Open(*door.host.files, console::KalvorFileBase(n) + ".SNG");
  if (!open) open = tune.file.Open(*door.host.files, platform::CompanionFile(records::sessionInfo.programPath, "SNG")).ok();
  if (open && tune.file.ReadLine(tune.line)) return true;
  tune.file.Close();
  return false;
}

}  // namespace paging
