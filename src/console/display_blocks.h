#pragma once
// What the display files and the file viewer share: files go out in blocks
// of 80 bytes through the local renderer, after the keys typed before are
// thrown away.
#include <cstddef>
#include <cstdint>
#include <functional>

class FileReader;

constexpr std::size_t kDisplayBlock = 80;

uint8_t UpperKey(uint8_t key);
void DiscardWaitingKeys();
// Sends and draws the file block by block until its end or until
// stopAfterBlock, asked after each block, says to stop.
void RenderBlocks(FileReader& file, const std::function<bool()>& stopAfterBlock);
