#pragma once
// The texts of the language table on both screens. A text that begins with
// "@" names a display file in textDir, which is shown instead.
#include <cstdint>

// Whether the text shown last came from a display file.
extern bool textShownFromFile;

void showText(uint16_t n, bool withLineEnd);
