#pragma once
// What every chat window keeps, whatever it is fed: its row inside it and
// no line longer than it is wide. The fuzz targets abort where it breaks.
#include <cstdlib>

#include "chat/chat_window.h"

inline void AbortUnlessInside(const chat::ChatWindow& w) {
  if (w.currentRow < w.top || w.currentRow > w.bottom) std::abort();
  for (int row = w.top; row <= w.bottom; ++row)
    if (w.lines[row].size() > w.right) std::abort();
}
