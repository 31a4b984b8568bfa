#include "session/caller_settings.h"

#include <string>

#include "core/formatters.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/switches.h"

namespace session {

// The first line of KALVOR.USR that holds the caller's name carries the
// caller's paging options, anywhere on the line and in any letter case.
void ReadCallerSettingsIntoCallerInfo(const platform::Files& files) {
  if (records::callerInfo.userName.empty()) return;
  platform::FileReader file;
  if (!file.Open(files, records::sessionInfo.homeDir.str() + "KALVOR.USR")) return;
  std::string name = UpperText(records::callerInfo.userName);
  std::string line;
  while (file.ReadLine(line)) {
    std::string upper = core::UpperText(line);
    if (upper.find(name) == std::string::npos) continue;
    auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    records::callerInfo.notAvailable = has("/NOTAVAIL");
    records::callerInfo.noSound = has("/NOSOUND");
    records::callerInfo.alwaysPage = has("/ALWAYSPAGE");
    records::callerInfo.alwaysSound = has("/ALWAYSSOUND");
    return;
  }
}

}  // namespace session
