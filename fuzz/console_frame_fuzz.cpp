// libFuzzer target: what the sysop's client reads from the door's console
// socket, cut anywhere: every frame it takes has as many cells as its size
// says, with the cursor on the screen, and a frame it writes back as text
// reads the same again. Built and run like every target (scripts/fuzz; see
// local_render_fuzz.cpp).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/local_console/console_frame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFrame(const platform::ScreenGrid& frame) {
  Check(frame.columns > 0 && frame.rows > 0);
  Check(frame.cells.size() == static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows));
  Check(frame.cursorColumn >= 1 && frame.cursorColumn <= frame.columns);
  Check(frame.cursorRow >= 1 && frame.cursorRow <= frame.rows);
  platform::FrameReader again;
  again.Feed(FrameText(frame));
  platform::ScreenGrid back;
  Check(again.TakeFrame(back) && back == frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::FrameReader reader;
  platform::ScreenGrid frame;
  // Cut where the input's first byte says, as reads cut the stream.
  const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  reader.Feed(bytes.substr(0, cut));
  if (reader.TakeFrame(frame)) CheckFrame(frame);
  reader.Feed(bytes.substr(cut));
  if (reader.TakeFrame(frame)) CheckFrame(frame);
  return 0;
}
