#pragma once
// The door's line editor: up to 80 lines of 70 columns with word wrap, and a
// menu to continue, edit, insert, list, delete, save or abort.
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace console { struct DoorConsole; }

namespace message {

constexpr int kMessageLines = 80;
constexpr std::size_t kMessageColumns = 70;

// Edits one line in place: it ends at Enter or as soon as it holds width
// characters; only printable characters 32 to 126 are taken.
void editLineInput(console::DoorConsole& door, std::string& line, std::size_t width);

// The lines 1 to n when the caller saves, nothing when the message is
// aborted.
std::optional<std::vector<std::string>> RunLineEditor(console::DoorConsole& door);

}  // namespace message
