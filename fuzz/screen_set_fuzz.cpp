// libFuzzer target: any bytes as the text form of a screen set and as a
// layout record. Text that parses keeps its meaning through the record and
// back; a record keeps its bytes through the text form. Built and run like
// every target (scripts/fuzz; see local_render_fuzz.cpp).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/screen_set_format.h"

namespace {

// The text form writes what the door reads: the first 536 bytes, with the
// entries that have no colour of their own given the defaults.
bool TextFormCanHold(const chat::ScreenLayout& layout) {
  for (const chat::ClockField& field : layout.clockFields)
    if (field.column > 80 || field.row > 60) return false;
  return GeometryWithinLimits(layout.sysopWindow) && GeometryWithinLimits(layout.callerWindow);
}

std::string Normalised(std::string bytes) {
  for (std::size_t offset : {std::size_t{4}, std::size_t{263}})
    for (int c = 1; c <= 255; ++c)
      if (!(bytes[offset + c - 1] & 0x80) || c == 27) bytes[offset + c - 1] = bytes[offset + 27 - 1];
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  tools::ScreenTextResult parsed = tools::ParseScreenSetText(input);
  if (parsed.layout) {
    const std::string bytes = EncodeScreenLayout(*parsed.layout);
    tools::ScreenTextResult again = tools::ParseScreenSetText(tools::FormatScreenSetText(*chat::DecodeScreenLayout(bytes)));
    if (!again.layout || EncodeScreenLayout(*again.layout) != bytes) abort();
  }

  std::string record(input.substr(0, chat::kScreenLayoutSize));
  record.resize(chat::kScreenLayoutSize, '\0');
  record.replace(536, std::string::npos, chat::kScreenLayoutSize - 536, '\0');
  auto layout = chat::DecodeScreenLayout(record);
  if (!layout) abort();
  if (TextFormCanHold(*layout)) {
    tools::ScreenTextResult back = tools::ParseScreenSetText(tools::FormatScreenSetText(*layout));
    if (!back.layout || EncodeScreenLayout(*back.layout) != Normalised(record)) abort();
  }
  return 0;
}
