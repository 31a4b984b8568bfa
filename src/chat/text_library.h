#pragma once
// The abbreviation library of the window chat: KALVOR.LIB read into a 26-way
// letter tree, so a lookup walks one node per letter of the word.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "chat/chat_window.h"

struct DoorConsole;
struct LibraryNode;

struct TextLibrary {
  TextLibrary();
  ~TextLibrary();
  TextLibrary(TextLibrary&&) noexcept;
  TextLibrary& operator=(TextLibrary&&) noexcept;

  std::unique_ptr<LibraryNode> root;
  std::size_t nodeCount = 0;
};

void LoadLibrary(DoorConsole& door, TextLibrary& library);
void FreeLibrary(TextLibrary& library);

struct Expansion {
  bool replace = false;
  uint8_t count = 0;
  std::string replacement;
};
[[nodiscard]] Expansion ExpandAbbreviation(const TextLibrary& library, const WindowLine& line, uint8_t left,
                                           ChatSide side);
