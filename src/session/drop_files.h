#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

namespace session {

void ReadDropFile(const platform::Files& files);
// Whether ReadDropFile finds a drop file to read.
[[nodiscard]] bool DropFileThere(const platform::Files& files);
void ReadExitInfo(const platform::Files& files);
// Writes the EXITINFO.BBS that ReadExitInfo took back with the run's
// changes; on a failure the old file stays whole.
platform::FileResult<> WriteExitInfo(const platform::Files& files);
std::string ProperCase(std::string_view source);

}  // namespace session
