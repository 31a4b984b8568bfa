#include "session/caller_settings.h"

#include <string>

#include "core/formatters.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/caller_settings.h"
#include "session/switches.h"

// The first line of KALVOR.USR that holds the caller's name carries the
// caller's paging options, anywhere on the line and in any letter case.
void ReadCallerSettings(const Files& files) {
  if (callerInfo.userName.empty()) return;
  FileReader file;
  if (file.Open(files, sessionInfo.homeDir.str() + "KALVOR.USR") != kDosOk) return;
  std::string name = UpperText(callerInfo.userName);
  std::string line;
  while (file.ReadLine(line)) {
    std::string upper = UpperText(line);
    if (upper.find(name) == std::string::npos) continue;
    auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    callerInfo.notAvailable = has("/NOTAVAIL");
    callerInfo.noSound = has("/NOSOUND");
    callerInfo.alwaysPage = has("/ALWAYSPAGE");
    callerInfo.alwaysSound = has("/ALWAYSSOUND");
    return;
  }
}
