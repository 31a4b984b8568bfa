#include <algorithm>
#include <string>

#include "console/formatters.h"
#include "machine/random.h"
#include "paging/tune.h"
#include "session/session_info.h"

namespace {
constexpr int kHighestTune = 9;

// The number of a tune file: the text from the seventh character of its name
// up to the "." (KALVOR3.SNG gives 3; nothing or no number there gives 0).
int TuneFileNumber(const std::string& name) {
  const std::size_t dot = name.find('.', 6);
  if (dot == std::string::npos || dot <= 6) return 0;
  return ParseNumber(std::string_view(name).substr(6, dot - 6));
}

// 0 stands for the program's own tune; a number whose file is missing falls
// back to it as well.
int DrawTuneNumber() {
  int highest = 0;
  for (const std::string& name : SearchDirectory(sessionInfo.homeDir, "KALVOR*.SNG"))
    highest = std::max(highest, TuneFileNumber(name));
  highest = std::min(highest, kHighestTune);
  if (highest < 1) return 0;
  SeedRandomFromClock();
  return RandomBelow(static_cast<uint16_t>(highest + 1));
}
}  // namespace

bool OpenTune(Tune& tune) {
  const int n = DrawTuneNumber();
  bool open = n >= 1 && tune.file.Open(sessionInfo.homeDir.str() + "KALVOR" + NumberText(n) + ".SNG") == kDosOk;
  if (!open) open = tune.file.Open(CompanionFile(sessionInfo.programPath, "SNG")) == kDosOk;
  if (open && tune.file.ReadLine(tune.line)) return true;
  tune.file.Close();
  return false;
}
