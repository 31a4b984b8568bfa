#pragma once
// Display files and what the file viewer shares with them: files go out in
// blocks of 80 bytes through the local renderer, after the keys typed before
// are thrown away. A file ends at its end or at a Ctrl-Z (1Ah): what follows
// one, such as the SAUCE record of an ANSI picture, is not shown.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform { class FileReader; }

namespace console {

struct DoorConsole;

constexpr std::size_t kDisplayBlock = 80;
// The file is read in pieces of this size, cut into blocks in memory.
constexpr std::size_t kDisplayPiece = 64 * 1024;
// What the blocks send is gathered and goes to the caller in pieces of about
// this size, and before every look at the keys.
constexpr std::size_t kDisplaySend = 32 * 1024;

// Sends and draws the file block by block until its end or until stopAtLook
// says to stop; it is asked after a block when a look at the keys is due
// (KeyLookDue), with everything before sent.
void RenderBlocks(DoorConsole& door, platform::FileReader& file, const std::function<bool()>& stopAtLook);

[[nodiscard]] bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy = nullptr);

}  // namespace console
