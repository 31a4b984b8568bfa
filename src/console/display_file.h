#pragma once
// Display files and what the file viewer shares with them: files go out in
// blocks of 80 bytes through the local renderer, after the keys typed before
// are thrown away.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class FileReader;
struct DoorConsole;

constexpr std::size_t kDisplayBlock = 80;
// The file is read in pieces of this size, cut into blocks in memory.
constexpr std::size_t kDisplayPiece = 64 * 1024;

uint8_t UpperKey(uint8_t key);
void DiscardWaitingKeys(DoorConsole& door);
// Sends and draws the file block by block until its end or until
// stopAfterBlock, asked after each block, says to stop. The check should be
// cheap (KeyArrived): it runs 13,000 times a megabyte.
void RenderBlocks(DoorConsole& door, FileReader& file, const std::function<bool()>& stopAfterBlock);

[[nodiscard]] bool ShowDisplayFile(DoorConsole& door, std::string_view name, std::string_view stopKeys, std::string_view pauseKeys,
                     uint8_t* stoppedBy = nullptr);
uint8_t WaitForKeyIn(DoorConsole& door, std::string_view keys);
