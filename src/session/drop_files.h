#pragma once
#include <string>
#include <string_view>

void ReadDropFile();
void ReadExitInfo();
void WriteExitInfo();
std::string ProperCase(std::string_view text);
