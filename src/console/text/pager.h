#pragma once
// Lines on both screens, counted by the pager: after the page length a More
// prompt waits for the caller's answer.
#include <cstdint>
#include <string_view>

namespace console {

struct DoorConsole;

void PutLine(DoorConsole& door, std::string_view text);
// CR LF to both screens, counted while the pager runs.
void PutLineEnd(DoorConsole& door);

void StartPaging(DoorConsole& door, uint8_t lines, uint8_t colour);
void StopPaging(DoorConsole& door);
void CountLine(DoorConsole& door);
void MorePrompt(DoorConsole& door);
// Whether the caller answered a More prompt with No since paging started.
[[nodiscard]] bool PagerStopped(const DoorConsole& door);

}  // namespace console
