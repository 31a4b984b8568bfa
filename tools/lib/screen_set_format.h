#pragma once
// The readable text form of a screen set's layout file, which the kvscreen
// tool turns into the file and back.
//
// Text form, one setting a line, "#" or ";" starts a comment line:
//   sysop.window = 3 78 2 10                 left right top bottom
//   sysop.colour = default yellow on black   the window's default colours
//   sysop.colour 'A'-'Z' = lightred on blue  characters with their own colours
//   sysop.colour '0' = default               back to the default colours
//   caller.window / caller.colour            the same for the caller's window
//   clock.hour = 60 11 white on blue         column row colours; "off" hides it
// Colours are numbers 0..15 or the names of the 16 PC colours; characters
// are 'c' or a code 1..255. Entry 27 holds the defaults and is skipped by
// ranges.
#include <optional>
#include <string>
#include <string_view>

#include "chat/screen_layout.h"

namespace tools {

struct ScreenTextResult {
  std::optional<chat::ScreenLayout> layout;
  int errorLine = 0;  // 1-based; 0 for a setting missing from the whole text
  std::string error;
};
[[nodiscard]] ScreenTextResult ParseScreenSetText(std::string_view text);
std::string FormatScreenSetText(const chat::ScreenLayout& layout);

}  // namespace tools
