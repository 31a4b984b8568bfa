// libFuzzer target: text lines read from any file keep within the length
// asked for, hold no line end, stop at Ctrl-Z, and together never take more
// of the file than there is. Built and run like every target (scripts/fuzz;
// see local_render_fuzz.cpp).
//
// The first byte is the longest line kept; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory directory;
  if (size < 1) return 0;
  const std::size_t longest = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  directory.Write("TEXT.TXT", bytes);
  platform::FileReader reader;
  Check(reader.Open(platform::Files(), directory.Path() + "/text.txt").ok());
  const std::size_t ctrlZ = bytes.find('\x1A');
  const std::size_t readable = ctrlZ == std::string_view::npos ? bytes.size() : ctrlZ;
  std::string line;
  std::size_t lines = 0, kept = 0;
  while (reader.ReadLine(line, longest)) {
    Check(line.size() <= longest);
    Check(line.find_first_of("\r\n\x1A") == std::string::npos);
    kept += line.size();
    Check(++lines <= readable + 1);
  }
  Check(kept <= readable);
  Check(reader.AtEnd());
  return 0;
}
