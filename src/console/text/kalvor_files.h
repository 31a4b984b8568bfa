#pragma once
// The numbered files of the door in its home directory: KALVOR<n>.SNG tunes,
// KALVOR<n>.SCR screen sets.
#include <string>
#include <string_view>

namespace platform { class Files; }

namespace console {

// The home directory's KALVOR<number>, without an extension.
std::string KalvorFileBase(int number);

// The number of such a file: the text from the seventh character of its name
// up to the "." (KALVOR3.SNG gives 3; nothing or no number there gives 0).
[[nodiscard]] int KalvorFileNumber(std::string_view name);

// The highest number among the KALVOR*.<extension> files of the home
// directory, 0 when there is none.
[[nodiscard]] int HighestKalvorFileNumber(const platform::Files& files, std::string_view extension);

}  // namespace console
