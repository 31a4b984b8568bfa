#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

namespace session {

void ReadDropFileIntoRecords(const platform::Files& files);
// Whether ReadDropFileIntoRecords finds a drop file to read.
[[nodiscard]] bool DropFileThere(const platform::Files& files);
void ReadExitInfoIntoSessionInfo(const platform::Files& files);
// Writes the EXITINFO.BBS that ReadExitInfoIntoSessionInfo took back with the run's
// changes; on a failure the old file stays whole.
platform::FileResult<> WriteExitInfo(const platform::Files& files);
std::string ProperCase(std::string_view source);

}  // namespace session
