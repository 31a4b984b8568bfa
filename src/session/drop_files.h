#pragma once
#include <string>
#include <string_view>

class Files;

void ReadDropFile(const Files& files);
// Whether ReadDropFile finds a drop file to read.
[[nodiscard]] bool DropFileThere(const Files& files);
void ReadExitInfo(const Files& files);
void WriteExitInfo(const Files& files);
std::string ProperCase(std::string_view text);
