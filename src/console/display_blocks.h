#pragma once
// What the display files and the file viewer share: files go out in blocks
// of 80 bytes through the local renderer, after the keys typed before are
// thrown away.
#include <cstddef>
#include <cstdint>
#include <functional>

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
