#pragma once
// Texts with the door's marks (03h and two digits for colours, "|" for a
// line end), drawn locally by the renderer from what the caller gets.
#include <string>
#include <string_view>

namespace console {

struct DoorConsole;

void PutMarked(DoorConsole& door, std::string_view text);
void PutMarkedLine(DoorConsole& door, std::string_view text);
std::string ConvertMarkup(std::string_view text);

}  // namespace console
