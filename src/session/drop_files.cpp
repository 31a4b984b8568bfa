#include "session/drop_files.h"
#include <string>

void ReadDropFile() {}
void ReadExitInfo() {}
void WriteExitInfo() {}
std::string ProperCase(std::string_view t) { return std::string(t); }
