#pragma once
#include <string>

// The sysop's side of a door run with --console=socket:PATH, on this
// terminal: shows the door's screen and sends the keys typed here (and the
// Linux console's shift flags). Returns when the door says bye, the
// connection ends or Ctrl-] is pressed; false, with the reason, when it
// cannot start.
constexpr unsigned char kConsoleClientQuitKey = 0x1D;  // Ctrl-]
bool RunConsoleClient(const std::string& path, std::string& error);
