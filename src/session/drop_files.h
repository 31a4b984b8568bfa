#pragma once
#include <string>
#include <string_view>

namespace platform { class Files; }

namespace session {

void ReadDropFile(const platform::Files& files);
// Whether ReadDropFile finds a drop file to read.
[[nodiscard]] bool DropFileThere(const platform::Files& files);
void ReadExitInfo(const platform::Files& files);
void WriteExitInfo(const platform::Files& files);
std::string ProperCase(std::string_view source);

}  // namespace session
